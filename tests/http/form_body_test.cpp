#include "http/form_body.h"

#include <gtest/gtest.h>

namespace vkprobe::http {
namespace {

struct FormCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> encoded;
  std::string body;
};

TEST(FormBodyTest, EncodesValuesInPlaceAndJoinsTheLines) {
  const FormCase cases[] = {
      {"worked example",
       {"count=5", "message=a b&c", "q=50%*2"},
       {"count=5", "message=a%20b%26c", "q=50%25%2A2"},
       "count=5&message=a%20b%26c&q=50%25%2A2"},
      {"bytes above ASCII", {"v=\x80\x81\xE9\xFF"}, {"v=\x80%81%E9%FF"}, "v=\x80%81%E9%FF"},
      {"plus and a further equals sign", {"v=a+b=c"}, {"v=a%2Bb=c"}, "v=a%2Bb=c"},
      {"the escaped characters and control bytes",
       {"v=#<>[]\t\r\n\x7F!~"},
       {"v=%23%3C%3E%5B%5D%09%0D%0A\x7F!~"},
       "v=%23%3C%3E%5B%5D%09%0D%0A\x7F!~"},
      {"a name keeps its space and its bytes",
       {"my name&x=a b"},
       {"my name&x=a%20b"},
       "my name&x=a%20b"},
      {"a line without equals sign stays",
       {"a=1", "plain text", "b="},
       {"a=1", "plain text", "b="},
       "a=1&plain text&b="},
      {"one line loses spaces and control bytes at both ends",
       {" \t k=v "},
       {" \t k=v%20"},
       "k=v%20"},
      {"ends of the whole text only", {"  a=1", "plain  "}, {"  a=1", "plain  "}, "a=1&plain"},
      {"no lines", {}, {}, ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.lines;
    EXPECT_EQ(EncodeForm(lines), c.body);
    EXPECT_EQ(lines, c.encoded);
  }
}

TEST(FormBodyTest, DecodingALineAsSentGivesBackWhatWasEncoded) {
  const struct {
    const char* line;
    FormField field;
  } cases[] = {
      {"message=a b&c", {"message", "a b&c"}},
      {"v=\x80\x81\xE9\xFF", {"v", "\x80\x81\xE9\xFF"}},
      {"v=a+b=c", {"v", "a+b=c"}},
      {"my name&x=a b", {"my name&x", "a b"}},
      {"plain text", {"plain text", ""}},
      {"b=", {"b", ""}},
      {"=v", {"", "v"}},
      {"n%41me=lower %e9 upper %E9", {"n%41me", "lower \xE9 upper \xE9"}},
      {"v=100%", {"v", "100%"}},
      {"v=%4", {"v", "%4"}},
      {"v=%G1%%41", {"v", "%G1%A"}},
      {"v=%00", {"v", std::string(1, '\0')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = {c.line};
    if (std::string_view(c.line).find('%') == std::string_view::npos) {
      // A line as the encoder sent it decodes to what it was given.
      EncodeForm(lines);
      EXPECT_EQ(DecodeFormLine(lines[0]).value, c.field.value);
    }
    const FormField field = DecodeFormLine(c.line);
    EXPECT_EQ(field.name, c.field.name);
    EXPECT_EQ(field.value, c.field.value);
  }
}

}  // namespace
}  // namespace vkprobe::http
