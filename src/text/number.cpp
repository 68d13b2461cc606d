#include "text/number.h"

#include "text/bytes.h"

namespace vkprobe::text {

namespace {

int DecimalDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

template <int kBase, int (*kDigit)(char)>
NumberRead Read(std::string_view& text, std::uint64_t& number, std::uint64_t max) {
  std::size_t length = 0;
  std::uint64_t value = 0;
  bool too_large = false;
  for (; length < text.size(); ++length) {
    const int digit = kDigit(text[length]);
    if (digit < 0) break;
    // Checked before the step, so the value never wraps.
    const auto step = static_cast<std::uint64_t>(digit);
    // With max 65535, "65536" reaches value 6553 and step 6: (65535 - 6) / 10 is 6552, so it is
    // too large.
    if (step > max || value > (max - step) / kBase) too_large = true;
    if (!too_large) value = value * kBase + step;
  }
  if (length == 0) return NumberRead::kNoDigits;
  // The digits are consumed even when the number is too large; number is then left as it was.
  text.remove_prefix(length);
  if (too_large) return NumberRead::kTooLarge;
  number = value;
  return NumberRead::kOk;
}

}  // namespace

NumberRead ReadDecimal(std::string_view& text, std::uint64_t& number, std::uint64_t max) {
  return Read<10, DecimalDigit>(text, number, max);
}

NumberRead ReadHex(std::string_view& text, std::uint64_t& number, std::uint64_t max) {
  return Read<16, HexValue>(text, number, max);
}

}  // namespace vkprobe::text
