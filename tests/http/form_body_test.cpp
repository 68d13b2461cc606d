/*
 * Checks how form lines become a request body and how a line is read back. EncodeForm escapes the
 * values inside the caller's lines and returns them joined with "&"; DecodeFormLine splits a line
 * at its first "=" and decodes both halves, leaving malformed escapes as they are.
 * RequireWellFormedEscapes is the strict counterpart, which throws an Error for such an escape.
 * The tests are tables of cases, and the decoding test runs the encoder first, so the two must
 * agree on which bytes are escaped.
 */
#include "http/form_body.h"

#include <gtest/gtest.h>

#include "error.h"

namespace vkprobe::http {
namespace {

struct FormCase {
  const char* name;
  std::vector<std::string> lines;
  // The lines after the call, kept apart from the body because the trimming of the joined text
  // does not touch them.
  std::vector<std::string> encoded;
  std::string body;
};

// A value starts after the first "=", and later ones stay as they are. Escaping comes before
// trimming: in " \t k=v " the final space belongs to the value and is already %20 when the ends
// are trimmed, so just the leading blanks go. In "plain  " there is no value, so its trailing
// spaces are trimmed from the body.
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
    // Copied because EncodeForm changes its argument and the table is const.
    std::vector<std::string> lines = c.lines;
    EXPECT_EQ(EncodeForm(lines), c.body);
    EXPECT_EQ(lines, c.encoded);
  }
}

// What the encoder sends decodes to what it was given; "+" and "%XX" are read as a server
// reads them, in the name as in the value.
TEST(FormBodyTest, DecodesAFieldAsTheServerReadsIt) {
  // The names are plain here because the encoder does not escape names: a "+" in one would come
  // back as a space.
  const struct {
    const char* what;
    std::string line;
    FormField field;
  } cases[] = {
      {"space, & and Cyrillic, as encoded",
       "m=\xD0\x9F\xD1\x80 a b&c",
       {"m", "\xD0\x9F\xD1\x80 a b&c"}},
      {"plus, equals and bytes above ASCII, as encoded", "v=a+b=c\x80\xFF", {"v", "a+b=c\x80\xFF"}},
      {"no equals sign", "plain", {"plain", ""}},
      {"empty value and empty name", "=", {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {c.line};
    EncodeForm(lines);
    const FormField field = DecodeFormLine(lines[0]);
    EXPECT_EQ(field.name, c.field.name);
    EXPECT_EQ(field.value, c.field.value);
  }
  // Lines as they arrive, not made by the encoder. The split comes before the decoding, so the %3D
  // in "v=%00%3D" is part of the value. In "%G1%%41" the first two per cent signs start no valid
  // escape and stay, and %41 becomes "A". The length given with "\0=" keeps its NUL.
  const struct {
    const char* line;
    FormField field;
  } wire[] = {
      {"n%41me+x=a+b%2B%e9%E9", {"nAme x", "a b+\xE9\xE9"}},
      {"v=%00%3D", {"v", std::string("\0=", 2)}},
      {"v=a=b", {"v", "a=b"}},
      // A name goes out as typed, so a "%" without two hex digits stays, as the server
      // reads it.
      {"50%=x", {"50%", "x"}},
      {"v=%4", {"v", "%4"}},
      {"v=%G1%%41", {"v", "%G1%A"}},
  };
  for (const auto& c : wire) {
    SCOPED_TRACE(c.line);
    const FormField field = DecodeFormLine(c.line);
    EXPECT_EQ(field.name, c.field.name);
    EXPECT_EQ(field.value, c.field.value);
  }
}

// The message quotes the escape, at most three characters, and the name as written, so the "abc"
// of the sid value does not appear. A line without "=" is all name, as with "50%".
TEST(FormBodyTest, ABadPercentEscapeIsNamedWithItsFieldButNotItsValue) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"sid=abc%zz", "bad percent escape \"%zz\" in the field named \"sid\""},
      {"v=%4", "bad percent escape \"%4\" in the field named \"v\""},
      {"v=100%", "bad percent escape \"%\" in the field named \"v\""},
      {"n%G1=1", "bad percent escape \"%G1\" in the field named \"n%G1\""},
      {"50%", "bad percent escape \"%\" in the field named \"50%\""},
  };
  // Must not throw: hex digits of either case, in the name or the value, are accepted, and so is a
  // "+".
  RequireWellFormedEscapes("n%41me=a+b%2B%e9");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      RequireWellFormedEscapes(c.line);
      ADD_FAILURE() << "taken as well formed";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), std::string(c.message) + " (\"%\" takes two hexadecimal digits)");
    }
  }
}

}  // namespace
}  // namespace vkprobe::http
