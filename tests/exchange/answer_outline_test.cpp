// The answer's tree, from the tokens the exact views read: every value as written, containers
// as their bytes from first to last, paths as a reader writes them, and depth that costs no
// stack.
#include <gtest/gtest.h>

#include <string>

#include "exchange/answer_outline.h"

namespace vkprobe::exchange {
namespace {

// The node a path of rows leads to from the top node.
std::uint32_t At(const Outline& outline, std::initializer_list<std::size_t> rows) {
  std::uint32_t node = 0;
  for (const std::size_t row : rows) node = outline.Child(node, row);
  return node;
}

TEST(AnswerOutline, JsonValuesAsWrittenAndTheirPaths) {
  const std::string json =
      R"({"response": [{"uid": 12345678901234567890, "first_name": "\u041f\u0430", "r": 1.10},)"
      R"( {"a b": null, "x.y": [true, [], {}]}], "response": -0e+1})";
  const std::optional<Outline> outline = Outline::OfJson(json);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->At(0).value, json);      // the whole, as written
  EXPECT_EQ(outline->At(0).child_count, 2u);  // equal names both kept
  const struct {
    std::initializer_list<std::size_t> rows;
    std::string_view value;
    std::string path;
  } cases[] = {
      {{0},
       R"([{"uid": 12345678901234567890, "first_name": "\u041f\u0430", "r": 1.10}, )"
       R"({"a b": null, "x.y": [true, [], {}]}])",
       "response"},
      {{0, 0, 0}, "12345678901234567890", "response[0].uid"},
      {{0, 0, 1}, R"("\u041f\u0430")", "response[0].first_name"},
      {{0, 0, 2}, "1.10", "response[0].r"},
      {{0, 1, 0}, "null", R"(response[1]["a b"])"},
      {{0, 1, 1, 0}, "true", R"(response[1]["x.y"][0])"},
      {{0, 1, 1, 1}, "[]", R"(response[1]["x.y"][1])"},
      {{0, 1, 1, 2}, "{}", R"(response[1]["x.y"][2])"},
      {{1}, "-0e+1", "response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::uint32_t node = At(*outline, c.rows);
    EXPECT_EQ(outline->At(node).value, c.value);
    EXPECT_EQ(outline->Path(node), c.path);
  }
  // A top array's elements.
  const std::optional<Outline> array = Outline::OfJson(" [1, [2]] ");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->Path(At(*array, {1, 0})), "[1][0]");
  EXPECT_EQ(array->Path(0), "");
  EXPECT_FALSE(Outline::OfJson("{\"a\":}"));
  EXPECT_FALSE(Outline::OfJson("<a/>"));
}

TEST(AnswerOutline, XmlElementsAttributesAndTextsWithTheirPaths) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<response list=\"true\">\n"
      " <user><uid>1</uid><first_name>&#1055;a</first_name></user>\n"
      " <user id='2'><first_name><![CDATA[<b>]]></first_name><empty/><p>a<i>b</i>c</p></user>\n"
      "</response>\n";
  const std::optional<Outline> outline = Outline::OfXml(xml);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->At(0).name, "response");
  EXPECT_EQ(outline->At(0).value.front(), '<');
  EXPECT_TRUE(outline->At(0).value.ends_with("</response>"));
  const struct {
    std::initializer_list<std::size_t> rows;
    std::string_view name;
    std::string_view value;
    std::string path;
  } cases[] = {
      {{0}, "list", "\"true\"", "/response/@list"},
      {{1, 0}, "uid", "1", "/response/user[1]/uid"},
      {{1, 1}, "first_name", "&#1055;a", "/response/user[1]/first_name"},
      {{2, 0}, "id", "'2'", "/response/user[2]/@id"},
      {{2, 1}, "first_name", "<![CDATA[<b>]]>", "/response/user[2]/first_name"},
      {{2, 2}, "empty", "", "/response/user[2]/empty"},
      {{2, 3, 0}, "", "a", "/response/user[2]/p/text()[1]"},
      {{2, 3, 1}, "i", "b", "/response/user[2]/p/i"},
      {{2, 3, 2}, "", "c", "/response/user[2]/p/text()[2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::uint32_t node = At(*outline, c.rows);
    EXPECT_EQ(outline->At(node).name, c.name);
    EXPECT_EQ(outline->At(node).value, c.value);
    EXPECT_EQ(outline->Path(node), c.path);
  }
  EXPECT_TRUE(outline->At(At(*outline, {1, 0})).text_only);
  EXPECT_FALSE(outline->At(At(*outline, {2, 3})).text_only);
  EXPECT_EQ(outline->At(At(*outline, {2, 3})).value, "<p>a<i>b</i>c</p>");
  EXPECT_EQ(outline->Path(0), "/response");
  EXPECT_FALSE(Outline::OfXml("<a><b></a>"));
}

TEST(AnswerOutline, TheDeepestAnswerCostsNoStack) {
  // Far deeper than a stack of recursive calls would take, in JSON and XML alike.
  constexpr std::size_t kDepth = 1'000'000;
  const std::string json = std::string(kDepth, '[') + std::string(kDepth, ']');
  const std::optional<Outline> deep_json = Outline::OfJson(json);
  ASSERT_TRUE(deep_json);
  EXPECT_EQ(deep_json->Path(static_cast<std::uint32_t>(kDepth - 1)).size(), 3 * (kDepth - 1));
  std::string xml;
  for (std::size_t i = 0; i < kDepth / 10; ++i) xml += "<a>";
  for (std::size_t i = 0; i < kDepth / 10; ++i) xml += "</a>";
  const std::optional<Outline> deep_xml = Outline::OfXml(xml);
  ASSERT_TRUE(deep_xml);
  EXPECT_EQ(deep_xml->Path(static_cast<std::uint32_t>(kDepth / 10 - 1)).size(), 2 * kDepth / 10);
}

}  // namespace
}  // namespace vkprobe::exchange
