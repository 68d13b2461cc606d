// The one UTF-8 decoder, a character at a time. Well-formed UTF-8 is the shortest form of each
// character, no surrogate and nothing above U+10FFFF. It is defined here, inline, because every
// scanner of the program calls it for each character beyond ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vkprobe::text {

// What DecodeUtf8 yields for an ill-formed part: no character has this value.
inline constexpr char32_t kIllFormed = 0x110000;

// Decodes the character at `i` (below s.size()) and moves `i` past it. An ill-formed part
// stops at the first byte that cannot continue it (the Unicode "maximal subpart"): `i` moves
// past that part, and the result is kIllFormed.
inline char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;

  int extra;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return kIllFormed;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return kIllFormed;
    const std::uint8_t b = byte(i);
    if (b < lo || b > hi) return kIllFormed;
    lo = 0x80, hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

}  // namespace vkprobe::text
