/*
 * Pins down the edge cases of the text helpers: one-based search and copying, and conversion
 * between UTF-8 and UTF-16. Positions start at 1, with 0 for "not found", and out-of-range
 * arguments are clamped rather than refused. Ill-formed input never fails a conversion; U+FFFD
 * takes its place.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vkprobe::text {
namespace {

TEST(Pos, FindsTheFirstOccurrenceOneBased) {
  struct Case {
    std::string pattern, text;
    int expected;
  };
  // In the first row "id: " starts at the fifth character of "userid: 123,". The last row gives
  // explicit lengths because a plain literal would end at its NUL.
  const Case cases[] = {
      {"id: ", "userid: 123,", 5},  // inside a longer word
      {"b", "abcb", 2},             // first of two
      {"B", "abc", 0},              // case counts
      {"", "abc", 0},
      {"a", "", 0},
      {"abcd", "abc", 0},  // pattern longer than the text
      {std::string("\0x", 2), std::string("a\0x", 3), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Pos(c.pattern, c.text), c.expected) << c.pattern;
}

TEST(Copy, ClampsStartAndCount) {
  struct Case {
    int start, count;
    std::string expected;
  };
  // A start below 1 counts as 1 without shortening the count: from 0, two characters are still
  // "ab".
  const Case cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"},    {0, 2, "ab"}, {-5, 1, "a"}, {6, 1, ""},
      {5, 9, "e"},   {3, 100, "cde"}, {2, 0, ""},   {2, -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Copy("abcde", c.start, c.count), c.expected) << c.start << "," << c.count;
  }
}

TEST(Utf8ToAnsi, KeepsValidTextAndReplacesEachIllFormedPart) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // A sequence that began well but was cut short gives one replacement, as E2 82 does. Bytes that
  // can never form a character are replaced one by one: ED A0 80 gives three.
  const Case cases[] = {
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"emoji survives", "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z"},
      {"byte-order mark kept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"stray byte", "a\xFFz", "a" + r + "z"},
      {"lone continuation", "\x80", r},
      {"cut short at the end", "ok\xE2\x82", "ok" + r},
      {"cut short by ASCII", "\xE2\x82z", r + "z"},
      {"overlong", "\xC0\xAF", r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.in), c.out) << c.what;
}

TEST(Utf16, RoundTripsAndReplacesUnpairedSurrogates) {
  // Mixes two-byte letters with a character that needs a surrogate pair in UTF-16 and four bytes
  // in UTF-8.
  const std::u16string text = u"Иван \U0001F600 &";
  EXPECT_EQ(AnsiToUtf16(Utf16ToAnsi(text)), text);
  EXPECT_EQ(Utf16ToAnsi(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf16ToAnsi(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(AnsiToUtf16("a\xFF"), u"a\xFFFD");
}

}  // namespace
}  // namespace vkprobe::text
