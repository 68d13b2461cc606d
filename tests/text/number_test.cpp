/*
 * Checks how ReadDecimal and ReadHex take a number off the front of a text under a caller's limit.
 * One table drives both, and each row fixes three outcomes: the result code, the number and the
 * text left over. A number that is too large is still consumed to its last digit, while a text
 * without leading digits stays whole.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace vkprobe::text {
namespace {

// The largest limit possible: one more, 18446744073709551616, no longer fits the type, so a sum
// that wrapped around would show up as a small, accepted number.
constexpr std::uint64_t kMax64 = UINT64_MAX;

TEST(NumberTest, ReadsTheDigitsAtTheFrontAgainstTheLimit) {
  const struct {
    bool hex;
    std::string_view text;
    std::uint64_t max;
    NumberRead result;
    std::uint64_t number;  // 7 when untouched
    std::string_view rest;
  } cases[] = {
      {false, "0", 10, NumberRead::kOk, 0, ""},
      {false, "65535", 65535, NumberRead::kOk, 65535, ""},
      {false, "65536", 65535, NumberRead::kTooLarge, 7, ""},
      {false, "0065535", 65535, NumberRead::kOk, 65535, ""},
      {false, "12ab", 100, NumberRead::kOk, 12, "ab"},
      {false, "99999999999999999999 x", kMax64, NumberRead::kTooLarge, 7, " x"},
      {false, "18446744073709551615", kMax64, NumberRead::kOk, kMax64, ""},
      {false, "18446744073709551616", kMax64, NumberRead::kTooLarge, 7, ""},
      {false, "5", 0, NumberRead::kTooLarge, 7, ""},
      {false, "", 10, NumberRead::kNoDigits, 7, ""},
      {false, "-1", 10, NumberRead::kNoDigits, 7, "-1"},
      {false, " 1", 10, NumberRead::kNoDigits, 7, " 1"},
      {false, "a", 10, NumberRead::kNoDigits, 7, "a"},
      {true, "fF", 255, NumberRead::kOk, 255, ""},
      {true, "100", 255, NumberRead::kTooLarge, 7, ""},
      {true, "4000000;ext", 0x4000000, NumberRead::kOk, 0x4000000, ";ext"},
      {true, "ffffffffffffffff", kMax64, NumberRead::kOk, kMax64, ""},
      {true, "10000000000000000", kMax64, NumberRead::kTooLarge, 7, ""},
      {true, "0x10", 255, NumberRead::kOk, 0, "x10"},
      {true, "g", 255, NumberRead::kNoDigits, 7, "g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view text = c.text;
    // No successful row expects 7, so finding it afterwards shows that a failed read left the
    // number alone.
    std::uint64_t number = 7;
    EXPECT_EQ(c.hex ? ReadHex(text, number, c.max) : ReadDecimal(text, number, c.max), c.result);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(text, c.rest);
  }
}

}  // namespace
}  // namespace vkprobe::text
