// The JSON view: tokens copied exactly in their order, a fixed layout, what is no JSON shown as
// received under its note, the size bound at its limit and one past it, and depth 10^6.
#include "json/json_view.h"

#include <gtest/gtest.h>

#include <string>

namespace vkprobe::json {
namespace {

TEST(JsonView, KeepsEveryTokenAsWritten) {
  const struct {
    const char* name;
    std::string answer;
    std::string view;
  } cases[] = {
      {"member order, equal names, long numbers",
       R"({"zeta":1,"alpha":12345678901234567890,"dup":1,"dup":2,"f":0.1000000000000000055511151231257827})",
       "{\n  \"zeta\": 1,\n  \"alpha\": 12345678901234567890,\n  \"dup\": 1,\n  \"dup\": 2,\n"
       "  \"f\": 0.1000000000000000055511151231257827\n}\n"},
      {"numbers as written", R"({"z":1,"f":1.10,"e":1e2,"a":-0.5E+10,"z":2})",
       "{\n  \"z\": 1,\n  \"f\": 1.10,\n  \"e\": 1e2,\n  \"a\": -0.5E+10,\n  \"z\": 2\n}\n"},
      {"escapes and spaces inside strings",
       " [ \"\\u041f\\u0430 \\\"q\\\" \\\\ \\/\\b\\f\\n\\r\\t\" , \"a  b\\u00e9\" ,\"Павел\"] ",
       "[\n  \"\\u041f\\u0430 \\\"q\\\" \\\\ \\/\\b\\f\\n\\r\\t\",\n  \"a  b\\u00e9\",\n"
       "  \"Павел\"\n]\n"},
      {"empty containers and literals", "{\"a\" : [ ] ,\"b\":{ },\"c\":[true,false,null,[{}]]}",
       "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    true,\n    false,\n    null,\n    [\n"
       "      {}\n    ]\n  ]\n}\n"},
      {"a value alone", "\r\n\t 12 ", "12\n"},
      {"a string alone", "\"x\"", "\"x\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsJson(c.answer));
    EXPECT_EQ(JsonView(c.answer), c.view);
  }
}

TEST(JsonView, IndentationStopsGrowingAtItsCap) {
  const std::size_t levels = kMaxIndentLevels + 2;
  const std::string answer = std::string(levels, '[') + std::string(levels, ']');
  const std::string view = JsonView(answer);
  const std::string deepest(kIndentWidth * kMaxIndentLevels, ' ');
  // The two innermost levels open at the cap's indentation, as does the closing of the one
  // below them.
  EXPECT_NE(view.find("\n" + deepest + "[\n" + deepest + "[]\n" + deepest + "]\n"),
            std::string::npos)
      << view;
  EXPECT_EQ(view.find("\n" + deepest + " "), std::string::npos);
}

TEST(JsonView, WhatIsNoJsonIsShownAsReceivedUnderItsNote) {
  const std::string cases[] = {
      "",
      " \n",
      "{",
      "[1,]",
      "[1 2]",
      "{\"a\"}",
      "{\"a\":1,}",
      "{1:2}",
      "{'a':1}",
      "01",
      "1.",
      "1.e5",
      "-",
      "+1",
      ".5",
      "1e",
      "NaN",
      "tru",
      "nul",
      "truex",
      "1 2",
      "[1]]",
      "{}}",
      "]",
      "\"open",
      "\"a\x01\"",
      "\"a\x1F\"",
      "\"\\x\"",
      "\"\\u12g4\"",
      "\"\\u12\"",
      "\"\xFF\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xD0\"",
      "\xEF\xBB\xBF{}",
      std::string("[1]\0", 4),
      "[1]\f",
      "not json \xFF",
  };
  for (const std::string& answer : cases) {
    SCOPED_TRACE(answer);
    EXPECT_FALSE(IsJson(answer));
    EXPECT_EQ(JsonView(answer), NotJsonNote() + "\n" + answer);
  }
  EXPECT_EQ(NotJsonNote(), "[показан как получен: это не JSON]");
  EXPECT_TRUE(IsJson("\"\xF0\x9F\x98\x80 \xED\x9F\xBF \xF4\x8F\xBF\xBF \x7F\""));
}

// Answers whose indented text grows past four times their size: an array of blocks nested a
// few levels deep, then a string whose length tunes the text's size byte by byte. Spaces
// after the JSON raise the bound and leave the indented text as it is.
TEST(JsonView, SizeBoundAtItsLimitAndOnePast) {
  std::string blocks;
  for (int i = 0; i < 8; ++i) blocks += std::string(30, '[') + std::string(30, ']') + ",";
  const auto answer = [&](std::size_t letters) {
    return "[" + blocks + "\"" + std::string(letters, 'a') + "\"]";
  };
  // The bound's slack alone lets no answer grow so much.
  std::size_t letters = 1;
  const std::string indented_at = [&] {
    while (true) {
      std::string view = JsonView(answer(letters) + std::string(1 << 16, ' '));
      if (view.size() % kMaxGrowth == 0) return view;
      ++letters;
    }
  }();
  const std::size_t size = answer(letters).size();
  ASSERT_GT(indented_at.size(), MaxViewSize(size));
  const std::size_t spaces = (indented_at.size() - kMaxGrowthSlack) / kMaxGrowth - size;

  const std::string at_limit = answer(letters) + std::string(spaces, ' ');
  ASSERT_EQ(MaxViewSize(at_limit.size()), indented_at.size());
  EXPECT_EQ(JsonView(at_limit), indented_at);

  // One more letter and one space less: the same bound, one byte more.
  const std::string past = answer(letters + 1) + std::string(spaces - 1, ' ');
  ASSERT_EQ(past.size(), at_limit.size());
  EXPECT_EQ(JsonView(past), TooLongNote(past.size()) + "\n" + past);
  EXPECT_EQ(TooLongNote(past.size()),
            "[JSON показан как получен: с отступами он занял бы больше 4 × " +
                std::to_string(past.size()) + " + 4096 байт]");
}

TEST(JsonView, DepthOfAMillion) {
  const std::size_t depth = 1'000'000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  ASSERT_TRUE(IsJson(nested));
  EXPECT_EQ(JsonView(nested), TooLongNote(nested.size()) + "\n" + nested);

  const std::string open = std::string(depth, '[');
  EXPECT_FALSE(IsJson(open));
  EXPECT_EQ(JsonView(open), NotJsonNote() + "\n" + open);

  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(depth, '}');
  EXPECT_FALSE(IsObjectWithMember(objects, "error"));
  EXPECT_TRUE(IsObjectWithMember("{\"x\":" + nested + ",\"error\":1}", "error"));
}

TEST(JsonView, ObjectWithMember) {
  const struct {
    std::string text;
    bool has_error;
  } cases[] = {
      {R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})", true},
      {R"({"response":1,"error":null})", true},
      {R"( {"\u0065rror\u0020":1} )", false},
      {R"({"\u0065rro\u0072":1})", true},
      // U+0165 is no "e", though its low byte is.
      {R"({"\u0165rror":1})", false},
      {R"({"err\/or":1})", false},
      {R"({"response":{"error":1}})", false},
      {R"([{"error":1}])", false},
      {R"("error")", false},
      {R"({"error":1)", false},
      {R"({"error":1} x)", false},
      {R"({"errors":1})", false},
      {R"({"erro":1})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsObjectWithMember(c.text, "error"), c.has_error);
  }
}

// The token a path of names leads to, as written; the first of equal names decides.
TEST(JsonView, MemberToken) {
  const std::string_view error = R"({"error":{"error_code":4,"error_msg":"Incorrect \"sig\""}})";
  const struct {
    std::string_view text;
    std::optional<std::string_view> code, msg;
  } cases[] = {
      {error, "4", R"("Incorrect \"sig\"")"},
      {R"( {"response":{"error_code":1},"error":{"error_msg":"x","error_code":-1.5e3}} )", "-1.5e3",
       R"("x")"},
      {R"({"\u0065rror":{"error_code":null,"error_msg":true}})", "null", "true"},
      {R"({"error":{"inner":{"error_code":1}},"x":{"error_code":2}})", std::nullopt, std::nullopt},
      {R"({"error":{"error_code":{"a":1},"error_msg":[]}})", std::nullopt, std::nullopt},
      {R"({"error":{"error_code":7,"error_code":8}})", "7", std::nullopt},
      {R"({"error":1,"error":{"error_code":2}})", std::nullopt, std::nullopt},
      {R"({"error":{},"error":{"error_code":2}})", std::nullopt, std::nullopt},
      {R"([{"error":{"error_code":2}}])", std::nullopt, std::nullopt},
      {R"({"a":[{"error":{"error_code":2}}],"error":{"error_code":3}})", "3", std::nullopt},
      {R"({"error":{"error_code":4})", std::nullopt, std::nullopt},
      {R"({"error":{"error_code":4}} x)", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MemberToken(c.text, {"error", "error_code"}), c.code);
    EXPECT_EQ(MemberToken(c.text, {"error", "error_msg"}), c.msg);
  }
  EXPECT_EQ(MemberToken(R"({"a":1})", {"a"}), "1");
  EXPECT_EQ(MemberToken(R"({"a":1})", {}), std::nullopt);
  // Depth costs no stack here either.
  const std::size_t depth = 1'000'000;
  std::string deep =
      R"({"error":{"error_code":5,"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  EXPECT_EQ(MemberToken(deep, {"error", "error_code"}), "5");
}

}  // namespace
}  // namespace vkprobe::json
