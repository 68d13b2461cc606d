// Which view shows an answer: the media type of its Content-Type where that names XML or JSON,
// its first bytes where the type says nothing of them (none, text/plain, an octet stream), and
// none for any other type; a JSONP call shows the JSON inside indented, or the whole answer as
// received when that would grow past the bound.
#include "request/answer_view.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_view.h"
#include "xml/xml_view.h"

namespace vkprobe::request {
namespace {

const std::string kXml = "<a><b>1</b></a>";
const std::string kJson = R"({"a":[1,2]})";

TEST(AnswerView, TheMediaTypeOrElseTheFirstBytesChooseTheView) {
  const std::string xml = xml::XmlView(kXml);
  const std::string json = json::JsonView(kJson);
  const std::string marked = "\xEF\xBB\xBF" + kXml;
  const struct {
    const char* type;
    std::string answer;
    std::string view;
  } cases[] = {
      {"text/xml", kXml, xml},
      {"application/atom+xml; charset=utf-8", kXml, xml},
      {" Application/XML ;q=1", kXml, xml},
      {"application/json", kJson, json},
      {"application/vnd.api+json", kJson, json},
      {"", kXml, xml},
      {"", " \r\n" + kJson, json::JsonView(" \r\n" + kJson)},
      {"", marked, xml::XmlView(marked)},
      {"text/plain; charset=utf-8", kJson, json},
      {"application/octet-stream", kXml, xml},
      {"text/html", kXml, kXml},
      {"image/png", kJson, kJson},
      {"", "plain words", "plain words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + (" " + c.answer));
    EXPECT_EQ(AnswerView(c.answer, c.type), c.view);
  }
}

TEST(AnswerView, AJsonpCallIsItsHeadTheJsonIndentedAndItsTail) {
  const std::string indented = json::JsonView(kJson);
  EXPECT_EQ(AnswerView(" cb(" + kJson + "); ", "application/javascript"),
            "cb(" + indented.substr(0, indented.size() - 1) + ");\n");
  // Nested so deep that its lines of indentation pass the bound: the answer as received.
  const std::string deep = std::string(3000, '[') + std::string(3000, ']');
  const std::string answer = "cb(" + deep + ")";
  EXPECT_EQ(AnswerView(answer, "application/javascript"),
            json::TooLongNote(deep.size()) + "\n" + answer);
}

}  // namespace
}  // namespace vkprobe::request
