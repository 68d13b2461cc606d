#include "text/bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <string>

#include "text/duration.h"

namespace vkprobe::text {
namespace {

// The C library's spelling of a byte, the reference for ours.
std::string Printed(const char* format, unsigned value) {
  char out[8];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

TEST(Hex, WritesEveryByteInBothCasesAsPrintfDoes) {
  for (unsigned value = 0; value < 16; ++value) {
    EXPECT_EQ(std::string(1, HexDigit(value)), Printed("%X", value));
    EXPECT_EQ(std::string(1, HexDigit(value, HexCase::kLower)), Printed("%x", value));
  }
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    std::string upper = "<", lower = "<", escaped = "<", escaped_lower = "<";
    AppendHexByte(upper, b);
    AppendHexByte(lower, b, HexCase::kLower);
    AppendEscapedByte(escaped, b);
    AppendEscapedByte(escaped_lower, b, HexCase::kLower);
    EXPECT_EQ(upper, Printed("<%02X", byte));
    EXPECT_EQ(lower, Printed("<%02x", byte));
    EXPECT_EQ(escaped, Printed("<\\x%02X", byte));
    EXPECT_EQ(escaped_lower, Printed("<\\x%02x", byte));
  }
}

TEST(Hex, ReadsADigitOfEitherCaseAndNothingElse) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // std::from_chars takes 0-9, a-f and A-F in base 16, without a sign, space or prefix.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(&c, &c + 1, value, 16);
    const int expected = error == std::errc() && end == &c + 1 ? static_cast<int>(value) : -1;
    EXPECT_EQ(HexValue(c), expected) << "byte " << byte;
    if (expected >= 0) {
      EXPECT_EQ(HexValue(HexDigit(static_cast<unsigned>(expected), HexCase::kLower)), expected);
      EXPECT_EQ(HexValue(HexDigit(static_cast<unsigned>(expected))), expected);
    }
  }
}

TEST(ControlByte, IsWhatTheCLocaleCallsAControlCharacter) {
  // In the "C" locale iscntrl is true for 0x00-0x1F and 0x7F only.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(IsControlByte(c), std::iscntrl(static_cast<int>(byte)) != 0) << "byte " << byte;
    EXPECT_EQ(HasControlByte(std::string("ab") + c + "cd"), IsControlByte(c)) << "byte " << byte;
  }
  EXPECT_FALSE(HasControlByte(""));
  EXPECT_TRUE(HasControlByte(std::string(1, '\0')));
  EXPECT_TRUE(
      HasControlByte("\x1F"
                     "abc"));
  EXPECT_TRUE(HasControlByte("abc\x7F"));
  EXPECT_FALSE(HasControlByte("\x20\x7E\x80\xFF"));  // the neighbours of the bounds
}

// JSON's and XML's white space: the four bytes both grammars name, and no other byte.
TEST(Whitespace, IsTheFourBytesJsonAndXmlName) {
  const std::string named = std::string(" \t\n\r");
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(IsWhitespace(c), named.find(c) != std::string::npos) << byte;
  }
  EXPECT_EQ(TrimWhitespace(" \t\r\n a b \n\r\t "), "a b");
  EXPECT_EQ(TrimWhitespace("\f\va\v"), "\f\va\v");  // form feed and vertical tab stay
  EXPECT_EQ(TrimWhitespace(" \n "), "");
  EXPECT_EQ(TrimWhitespace(""), "");
}

TEST(Milliseconds, KeepsTheFractionOfAMicrosecondCount) {
  using std::chrono::microseconds;
  struct Case {
    microseconds span;
    double expected;
  };
  const Case cases[] = {
      {microseconds{0}, 0.0},
      {microseconds{1}, 0.001},
      {microseconds{1500}, 1.5},
      {microseconds{-1000}, -1.0},
      {microseconds{86'400'000'123}, 86'400'000.123},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Milliseconds(c.span), c.expected) << c.span.count();
  }
}

}  // namespace
}  // namespace vkprobe::text
