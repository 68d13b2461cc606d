// Unsigned numbers at the start of a text, decimal or hexadecimal, each read against a limit
// that its caller names.
//
// Both readers take the whole run of digits at the front of `text` and move `text` past it,
// so a caller that wants the entire text to be a number checks that `text` is empty after.
// No sign, no spaces, no prefix such as "0x".
#pragma once

#include <cstdint>
#include <string_view>

namespace vkprobe::text {

enum class NumberRead {
  kOk,        // `number` holds the value
  kNoDigits,  // `text` starts with no digit; nothing moved
  kTooLarge,  // the value exceeds the limit; `number` is untouched
};

// Decimal digits 0-9.
NumberRead ReadDecimal(std::string_view& text, std::uint64_t& number, std::uint64_t max);

// Hexadecimal digits 0-9, a-f and A-F.
NumberRead ReadHex(std::string_view& text, std::uint64_t& number, std::uint64_t max);

}  // namespace vkprobe::text
