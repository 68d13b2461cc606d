// The service's error object read from each of its answer formats, and the hint for each code.
#include "request/service_error.h"

#include <gtest/gtest.h>

#include <string>

namespace vkprobe::request {
namespace {

// Each error code the service names, in each format it answers in, shaped as the service
// shapes them (written out here, not by the stand-in).
TEST(ServiceError, EveryCodeInXmlJsonAndJsonp) {
  // Codes are strings because the parsed code is compared as text.
  const struct {
    const char* code;
    const char* message;
  } codes[] = {{"1", "Unknown error occurred"},
               {"2", "Application is disabled"},
               {"3", "Unknown method passed"},
               {"4", "Incorrect signature"},
               {"5", "User authorization failed"},
               {"6", "Too many requests per second"},
               {"7", "Permission to perform this action is denied"},
               {"9", "Flood control"},
               {"10", "Internal server error"},
               {"14", "Captcha needed"},
               {"15", "Access denied"},
               {"100", "One of the parameters specified was missing or invalid: message"},
               {"113", "Invalid user id"}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    // The parameter list carries a decoy: a key called "error_code" with the value "0". A reader
    // that took the last or the deepest match would report 0 instead of the real code; the XML
    // below holds the same trap.
    const std::string json = std::string("{\"error\":{\"error_code\":") + c.code +
                             ",\"error_msg\":\"" + c.message +
                             "\",\"request_params\":[{\"key\":\"error_code\",\"value\":\"0\"}]}}";
    const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error>\n ") +
                            "<error_code>" + c.code + "</error_code>\n <error_msg>" + c.message +
                            "</error_msg>\n <request_params list=\"true\"><param><key>error_code"
                            "</key><value>0</value></param></request_params>\n</error>\n";
    // The third form puts blanks around the name and the parentheses, uses a dot, "$" and "_" in
    // the name and leaves out the semicolon. All four must give the same code and message.
    for (const std::string& answer :
         {json, "cb(" + json + ");", " a.b$_1 ( " + json + " ) ", xml}) {
      SCOPED_TRACE(answer);
      const auto error = ServiceErrorOf(answer);
      // Stops here on an empty result, since the lines below dereference it.
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code, c.code);
      EXPECT_EQ(error->message, c.message);
      EXPECT_FALSE(ServiceErrorHint(*error).empty());
    }
  }
}

TEST(ServiceError, OnlyAnErrorObjectAtTheTopIsOne) {
  // Near misses: an error nested under another element, a missing closing brace or tag, text after
  // the JSONP call, a function name that starts with a digit, a page that merely contains the
  // word, and nothing at all. Each must give no error object rather than a partly filled one.
  const std::string answers[] = {
      R"({"response":{"error":{"error_code":4}}})",
      R"({"error":{"error_code":4})",
      "<response><error><error_code>4</error_code></error></response>",
      "<error><error_code>4</error_code>",
      "cb({\"error\":{\"error_code\":4}}) x",
      "1cb({\"error\":{\"error_code\":4}})",
      "<html><body>error</body></html>",
      "",
  };
  for (const std::string& answer : answers) {
    EXPECT_FALSE(ServiceErrorOf(answer)) << answer;
  }
  // An error element without children still counts as an error. Its code is then the empty string,
  // so a caller can't take a present result to mean a known code.
  const auto bare = ServiceErrorOf("<error/>");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->code, "");
  const auto empty = ServiceErrorOf(R"({"error":{"error_code":5,"error_msg":""}})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->message, "");
  // JSON escapes stay as they came: the message is the four characters a, backslash, quote, b.
  const auto escaped = ServiceErrorOf(R"({"error":{"error_msg":"a\"b"}})");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->message, "a\\\"b");
  // Blanks at both ends of the XML text are dropped, but "&amp;" is not turned into "&".
  const auto referenced = ServiceErrorOf("<error><error_msg> a &amp; b </error_msg></error>");
  ASSERT_TRUE(referenced);
  EXPECT_EQ(referenced->message, "a &amp; b");
}

TEST(ServiceError, TheCaptchaOfErrorFourteen) {
  const std::string img = "http://127.0.0.1:8/captcha.php?sid=42";
  // The same captcha in JSON and XML. Neither answer has a message, so the captcha fields must be
  // found without one.
  for (const std::string& answer :
       {R"({"error":{"error_code":14,"captcha_sid":"42","captcha_img":")" + img + "\"}}",
        "<error><error_code>14</error_code><captcha_sid>42</captcha_sid><captcha_img>" + img +
            "</captcha_img></error>"}) {
    const auto error = ServiceErrorOf(answer);
    ASSERT_TRUE(error) << answer;
    EXPECT_EQ(error->captcha_sid, "42");
    EXPECT_EQ(error->captcha_img, img);
  }
}

TEST(ServiceError, HintsNameWhatToDo) {
  // For code 100 the hint takes the parameter's name from the message: the text after "invalid: "
  // and before " is". So "message is undefined" gives "message", and "url is invalid: ..." gives
  // "url" despite its second colon. Without such a tail the hint names no parameter. An unlisted
  // code such as 101, or an empty one, gives an empty hint.
  const struct {
    std::string code;
    std::string message;
    const char* hint;
  } cases[] = {
      {"4", "", "подпись не сошлась: проверьте её (vkprobe-call --check-sig, вкладка «Подпись»)"},
      {"5", "", "сессия не принята: войдите заново"},
      {"6", "", "не больше 3 вызовов в секунду: подождите секунду"},
      {"100", "One of the parameters specified was missing or invalid: message is undefined",
       "параметр пропущен или неверен: message"},
      {"100", "One of the parameters specified was missing or invalid",
       "параметр пропущен или неверен"},
      {"100", "One of the parameters specified was missing or invalid: url is invalid: http://x",
       "параметр пропущен или неверен: url"},
      {"7", "", "у приложения нет нужного права: дайте его приложению"},
      {"15", "", "у приложения нет нужного права: дайте его приложению"},
      {"101", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServiceErrorHint(
                  {.code = c.code, .message = c.message, .captcha_sid = "", .captcha_img = ""}),
              c.hint)
        << c.code;
  }
}

}  // namespace
}  // namespace vkprobe::request
