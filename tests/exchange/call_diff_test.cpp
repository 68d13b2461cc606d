// The comparison of two calls in plain C++: the lines, the digest input with the secret's slot
// masked, the answer token by token, and the difference cut to the changes and their context.
#include <gtest/gtest.h>

#include <string>

#include "exchange/call_diff.h"
#include "request/sign.h"

namespace vkprobe::exchange {
namespace {

constexpr char kSecret[] = "T3stS3cr3t";  // made up for these tests

http::Hop Answer(std::string content_type, std::string body) {
  http::Hop hop;
  hop.form_lines = {"method=a", "v=%D0%AF"};
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", std::move(content_type)}}}};
  hop.body_size = body.size();
  hop.body = std::move(body);
  return hop;
}

TEST(CallDiff, ACallReadAsLinesDigestInputAndTokens) {
  const request::Signature signature =
      request::SignCall("SID", "42", {"method=getProfiles", "name=Я"}, "270415", kSecret);
  const http::Hop json = Answer("application/json", R"({"response":[{"uid":1,"n":"a"}]})");
  const ComparedCall signed_call = ReadCall({&json}, &signature);
  EXPECT_EQ(signed_call.lines,
            (std::vector<std::string>{"api_id=270415", "method=getProfiles", "name=Я", "sid=SID",
                                      "sig=" + signature.sig}));
  ASSERT_EQ(signed_call.digest_input.size(), 7u);
  EXPECT_EQ(signed_call.digest_input[0], "user_id: 42");
  EXPECT_EQ(signed_call.digest_input[1], "строка 1: api_id=270415");
  EXPECT_EQ(signed_call.digest_input[5], "секрет: " + std::string(request::kMaskedSecret));
  EXPECT_EQ(signed_call.digest_input[6], "sig: " + signature.sig);
  for (const auto& part : signed_call.digest_input)
    EXPECT_EQ(part.find(kSecret), std::string::npos);
  EXPECT_EQ(
      signed_call.answer,
      (std::vector<std::string>{"{", "  \"response\":", "  [", "    {", "      \"uid\":", "      1",
                                "      \"n\":", "      \"a\"", "    }", "  ]", "}"}));
  EXPECT_TRUE(signed_call.answer_note.empty());

  // Unsigned: the form as it went out; XML by its pieces; other text by its lines.
  const http::Hop xml = Answer("text/xml", "<?xml version=\"1.0\"?>\n<r a=\"1\">\n <u>x</u>\n</r>");
  const ComparedCall unsigned_call = ReadCall({&xml}, nullptr);
  EXPECT_EQ(unsigned_call.lines, (std::vector<std::string>{"method=a", "v=%D0%AF"}));
  EXPECT_TRUE(unsigned_call.digest_input.empty());
  EXPECT_EQ(unsigned_call.answer,
            (std::vector<std::string>{"<?xml version=\"1.0\"?>", "<r a=\"1\">", "  <u>", "    x",
                                      "  </u>", "</r>"}));
  const http::Hop page = Answer("text/html", "<p>\r\nb");
  const ComparedCall page_call = ReadCall({&page}, nullptr);
  EXPECT_EQ(page_call.answer, (std::vector<std::string>{"<p>", "b"}));
  EXPECT_EQ(page_call.answer_note, "ответ не JSON и не XML: сравниваются его строки");
}

TEST(CallDiff, PastTheBoundBothWholeUnderANote) {
  // 501 items out and 500 in, round one kept: 1001 changes, one past the bound.
  std::vector<std::string> first{"kept"};
  std::vector<std::string> second{"kept"};
  for (int i = 0; i < 500; ++i) {
    first.insert(first.begin(), "a" + std::to_string(i));
    second.push_back("b" + std::to_string(i));
  }
  first.push_back("a-last");
  const DiffText diff = DiffOf(first, second);
  EXPECT_TRUE(
      diff.text.starts_with("[различий больше 1000: первый и второй показаны целиком]\n- a499\n"));
  EXPECT_EQ(diff.changes, first.size() + second.size());
  second.pop_back();  // 1000 changes: the shortest, "kept" kept
  const DiffText within = DiffOf(first, second);
  EXPECT_EQ(within.changes, 1000u);
  EXPECT_NE(within.text.find("\n  kept\n"), std::string::npos);
}

TEST(CallDiff, ChangesWithTheirContextAndLongRunsCut) {
  using Items = std::vector<std::string>;
  const struct {
    Items first, second;
    std::string text;
    std::size_t changes;
  } cases[] = {
      {{"a", "b"}, {"a", "b"}, "[одинаковы]\n  … одинаковых: 2\n", 0},
      {{"a"}, {"a"}, "[одинаковы]\n  a\n", 0},
      {{}, {}, "[одинаковы]\n", 0},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "x", "y"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "z", "y"},
       "  … одинаковых: 6\n  7\n  8\n  9\n- x\n+ z\n  y\n",
       2},
      {{"x", "1", "2", "3", "4", "5", "6", "7", "y"},
       {"1", "2", "3", "4", "5", "6", "7"},
       "- x\n  1\n  2\n  3\n  4\n  5\n  6\n  7\n- y\n",
       2},
      {{"x", "1", "2", "3", "4", "5", "6", "7", "8", "y"},
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       "- x\n  1\n  2\n  3\n  … одинаковых: 2\n  6\n  7\n  8\n- y\n",
       2},
      {{"x", "1", "2", "3", "4", "5", "6", "y"},
       {"1", "2", "3", "4", "5", "6"},
       "- x\n  1\n  2\n  3\n  4\n  5\n  6\n- y\n",
       2},
  };
  for (const auto& c : cases) {
    const DiffText diff = DiffOf(c.first, c.second);
    EXPECT_EQ(diff.text, c.text);
    EXPECT_EQ(diff.changes, c.changes);
  }
}

}  // namespace
}  // namespace vkprobe::exchange
