#include "text/text.h"
#include "text/utf8.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <random>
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

TEST(DecodeUtf8, TakesTheShortestFormUpToU10FFFFAndStopsAnIllFormedPartAtItsFirstBadByte) {
  struct Case {
    const char* what;
    std::string in;
    char32_t code;  // kIllFormed for an ill-formed part
    size_t length;  // of the character or the ill-formed part
  };
  const Case cases[] = {
      {"lowest two-byte", "\xC2\x80", 0x80, 2},
      {"highest two-byte", "\xDF\xBF", 0x7FF, 2},
      {"lowest three-byte", "\xE0\xA0\x80", 0x800, 3},
      {"below the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
      {"above the surrogates", "\xEE\x80\x80", 0xE000, 3},
      {"lowest four-byte", "\xF0\x90\x80\x80", 0x10000, 4},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"overlong NUL", "\xC0\x80", kIllFormed, 1},
      {"overlong two-byte", "\xC1\xBF", kIllFormed, 1},
      {"overlong three-byte", "\xE0\x9F\xBF", kIllFormed, 1},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", kIllFormed, 1},
      {"first surrogate", "\xED\xA0\x80", kIllFormed, 1},
      {"last surrogate", "\xED\xBF\xBF", kIllFormed, 1},
      {"U+110000", "\xF4\x90\x80\x80", kIllFormed, 1},
      {"lead past F4", "\xF5\x80\x80\x80", kIllFormed, 1},
      {"no lead at all", "\xFF", kIllFormed, 1},
      {"lone continuation", "\x80\x80", kIllFormed, 1},
      {"two-byte cut at the end", "\xC2", kIllFormed, 1},
      {"three-byte cut at the end", "\xE1\x80", kIllFormed, 2},
      {"four-byte cut at the end", "\xF1\x80\x80", kIllFormed, 3},
      {"cut by ASCII", "\xE1\x80z", kIllFormed, 2},
      {"cut by a new lead", "\xF1\x80\x80\xC2\x80", kIllFormed, 3},
  };
  for (const Case& c : cases) {
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(c.in, i), c.code) << c.what;
    EXPECT_EQ(i, c.length) << c.what;
    EXPECT_EQ(IsUtf8(c.in), c.code != kIllFormed && c.length == c.in.size()) << c.what;
    // Behind the eight-byte words of ASCII that the check skips whole.
    EXPECT_EQ(IsUtf8(std::string(13, 'a') + c.in), IsUtf8(c.in)) << c.what;
  }
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8(std::string(1, '\0')));
}

// ICU's U8_NEXT, which follows the Unicode rule for ill-formed parts, as the reference.
void ExpectDecodesAsIcu(const std::string& text) {
  size_t ours = 0;
  int32_t icu = 0;
  const auto length = static_cast<int32_t>(text.size());
  bool valid = true;
  while (icu < length) {
    UChar32 expected;
    U8_NEXT(text.data(), icu, length, expected);
    const char32_t code = DecodeUtf8(text, ours);
    ASSERT_EQ(code, expected < 0 ? kIllFormed : static_cast<char32_t>(expected))
        << testing::PrintToString(text);
    ASSERT_EQ(ours, static_cast<size_t>(icu)) << testing::PrintToString(text);
    valid = valid && expected >= 0;
  }
  ASSERT_EQ(IsUtf8(text), valid) << testing::PrintToString(text);
}

TEST(DecodeUtf8, AgreesWithIcuOnEveryLeadAndSecondByte) {
  for (unsigned a = 0x80; a < 0x100; ++a) {
    for (unsigned b = 0; b < 0x100; ++b) {
      ExpectDecodesAsIcu({static_cast<char>(a), static_cast<char>(b)});
      // Past the second byte, whose bounds depend on the lead, only the bounds of a
      // continuation byte and their neighbours matter.
      for (const unsigned c : {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF}) {
        ExpectDecodesAsIcu({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        for (const unsigned d : {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF}) {
          ExpectDecodesAsIcu({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                              static_cast<char>(d)});
        }
      }
    }
  }
}

TEST(IsUtf8, AgreesWithIcuOnRandomTexts) {
  // Leads, continuations and ASCII mixed so that well-formed and ill-formed texts both come up,
  // some long enough for the eight-byte words of ASCII.
  const char pool[] = {'a',    'z',    '\0',   '\x7F', '\x80', '\xBF', '\xC2', '\xD0', '\xE0',
                       '\xED', '\xEF', '\xF0', '\xF4', '\x8F', '\x90', '\xA0', '\xF5', '\xFF'};
  std::mt19937 random(27);
  for (int n = 0; n < 20000; ++n) {
    std::string text(random() % 24, 'a');
    for (char& c : text) {
      if (random() % 3 != 0) c = pool[random() % sizeof pool];
    }
    ExpectDecodesAsIcu(text);
  }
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
