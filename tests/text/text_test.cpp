#include "text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vkprobe::text {
namespace {

TEST(Pos, FindsTheFirstOccurrenceOneBased) {
  struct Case {
    std::string pattern, text;
    int expected;
  };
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
  // Each case at every offset from the eight-byte words that ASCII goes through whole, and
  // between long ASCII runs, in both converters.
  for (const Case& c : cases) {
    for (size_t before = 0; before <= 17; before += 1) {
      for (const size_t after : {0, 1, 9, 40}) {
        const std::string in = std::string(before, 'a') + c.in + std::string(after, 'z');
        const std::string out = std::string(before, 'a') + c.out + std::string(after, 'z');
        EXPECT_EQ(Utf8ToAnsi(in), out) << c.what << " after " << before;
        EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(in)), out) << c.what << " after " << before;
      }
    }
  }
  // Runs of ill-formed parts, and one at the end of a long well-formed text.
  EXPECT_EQ(Utf8ToAnsi(std::string(1000, '\xFF')), [&] {
    std::string all;
    for (int i = 0; i < 1000; ++i) all += r;
    return all;
  }());
  EXPECT_EQ(Utf8ToAnsi("\x80\x80\xE2\x82\xE2\x82\x80"), r + r + r + "\xE2\x82\x80");
  EXPECT_EQ(Utf8ToAnsi(std::string(5000, 'x') + "\xD0"), std::string(5000, 'x') + r);
}

// A cut where CharBoundary puts it changes nothing of what the text converts to, and it falls
// no further than the next character.
TEST(CharBoundary, CutsConvertAsTheWhole) {
  const std::string texts[] = {"a\xD0\x9F\xF0\x9F\x98\x80\xE2\x82z", std::string(9, '\x80'),
                               "\xF0\x9F\x98\xF0\x9F\x98\x80\x80\x80\x80",
                               "\xE2\x82\xE2\x82\xFF\xC2", ""};
  for (const std::string& text : texts) {
    for (size_t at = 0; at <= text.size(); ++at) {
      const size_t cut = CharBoundary(text, at);
      ASSERT_GE(cut, at);
      ASSERT_LE(cut, std::min(text.size(), at + 3)) << at;
      EXPECT_EQ(AnsiToUtf16(text.substr(0, cut)) + AnsiToUtf16(text.substr(cut)), AnsiToUtf16(text))
          << "cut at " << cut;
    }
  }
  EXPECT_EQ(CharBoundary("\xD0\x9F", 1), 2U);
  EXPECT_EQ(CharBoundary(std::string(9, '\x80'), 1), 1U);
}

TEST(Utf16, RoundTripsAndReplacesUnpairedSurrogates) {
  const std::u16string text = u"Иван \U0001F600 &";
  EXPECT_EQ(AnsiToUtf16(Utf16ToAnsi(text)), text);
  EXPECT_EQ(Utf16ToAnsi(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(Utf16ToAnsi(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(AnsiToUtf16("a\xFF"), u"a\xFFFD");
}

}  // namespace
}  // namespace vkprobe::text
