// What the exchange window makes of a hop's bytes: nothing is lost from view, XML, JSON and
// JSONP are re-indented with their pieces as written, and the answer's blocks and final status
// come from the hop's fields.
#include "exchange/hop_text.h"

#include <gtest/gtest.h>

namespace vkprobe::exchange {
namespace {

using namespace Qt::Literals::StringLiterals;

QString Body(std::string_view body, std::string content_type = "") {
  http::Hop hop;
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}}};
  if (!content_type.empty()) hop.blocks[0].headers = {{"content-type", content_type}};
  hop.body = body;
  return QString::fromStdString(BodyAsText(hop));
}

TEST(HopText, BytesStayVisible) {
  const struct {
    const char* name;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"cyrillic", "Привет", u"Привет"_s},
      {"invalid byte",
       "a\xFF"
       "b",
       u"a\\xFFb"_s},
      {"each byte of an ill-formed part", "\xE0\x80!", u"\\xE0\\x80!"_s},
      {"cut-short sequence", "end \xD0", u"end \\xD0"_s},
      {"four-byte character", "\xF0\x9F\x98\x80", u"😀"_s},
      {"line breaks", "a\r\nb\nc\rd", u"a\nb\nc\\x0Dd"_s},
      {"controls", std::string("t\tn\0u\x7F", 6), u"t\tn\\x00u\\x7F"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BytesAsText(c.bytes), c.shown);
  }
}

TEST(HopText, XmlJsonAndJsonpReindentedAnythingElseAsBytes) {
  EXPECT_EQ(
      Body(R"({"response":[{"name":"\u041f\u0430\u0432\u0435\u043b","uid":1}]})"),
      u"{\n  \"response\": [\n    {\n      \"name\": \"\\u041f\\u0430\\u0432\\u0435\\u043b\",\n"
      u"      \"uid\": 1\n    }\n  ]\n}\n"_s);
  EXPECT_EQ(Body(R"({"response":[1,)"), u"[показан как получен: это не JSON]\n{\"response\":[1,"_s);
  EXPECT_EQ(Body("[\"\xFF\"]"), u"[показан как получен: это не JSON]\n[\"\\xFF\"]"_s);
  EXPECT_EQ(Body("<?xml version=\"1.0\"?>\n<response><uid>1</uid></response>"),
            u"<?xml version=\"1.0\"?>\n<response>\n  <uid>1</uid>\n</response>\n"_s);
  EXPECT_EQ(Body("<a><b>", "text/xml"), u"[показан как получен: это не XML]\n<a><b>"_s);
  EXPECT_EQ(Body("cb_1.x({\"response\":[1]});", "application/javascript; charset=utf-8"),
            u"cb_1.x({\n  \"response\": [\n    1\n  ]\n});\n"_s);
  EXPECT_EQ(Body("  cb({\"response\":1})  "), u"cb({\n  \"response\": 1\n})\n"_s);
  // By its Content-Type, a page or an image is no answer of the service's.
  EXPECT_EQ(Body("<html><br></html>", "text/html"), u"<html><br></html>"_s);
  EXPECT_EQ(Body("{\"a\":1}", "image/png"), u"{\"a\":1}"_s);
  EXPECT_EQ(Body("ok \xC3"), u"ok \\xC3"_s);
  // The service's error object under its code and what to do.
  EXPECT_EQ(Body("<error><error_code>6</error_code></error>"),
            u"[ошибка API 6: не больше 3 вызовов в секунду: подождите секунду]\n<error>\n"
            u"  <error_code>6</error_code>\n</error>\n"_s);
  EXPECT_EQ(Body(R"({"error":{"error_code":101}})"),
            u"[ошибка API 101]\n{\n  \"error\": {\n    \"error_code\": 101\n  }\n}\n"_s);
  EXPECT_EQ(Body(""), u""_s);
}

// The answer head block by block, read off the hop's fields.
TEST(HopText, AnswerBlocks) {
  http::Hop hop;
  hop.blocks = {{"HTTP/1.1 100 Continue", 100, "Continue", {}},
                {"HTTP/1.1 404 Not \xFF",
                 404,
                 "Not \xFF",
                 {{"A", "b"}, {"X-Empty", ""}, {"N\xD0", "\x80v\r"}}}};
  hop.error = "HTTP/1.1 404 Not \xFF";
  // A bad byte at either side of the colon and a CR at the end each show on their own.
  EXPECT_EQ(AnswerHeadText(hop),
            u"HTTP/1.1 100 Continue\n\nHTTP/1.1 404 Not \\xFF\nA: b\nX-Empty:\n"
            u"N\\xD0: \\x80v\\x0D\n\n"_s);

  http::Hop refused;
  refused.error = "Socket Error # 10061\r\nConnection refused.";
  EXPECT_EQ(AnswerHeadText(refused), u""_s);
}

}  // namespace
}  // namespace vkprobe::exchange
