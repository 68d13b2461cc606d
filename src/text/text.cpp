/*
 * Converts between UTF-8 and UTF-16 one character at a time and cuts byte strings by 1-based
 * positions. The three readers of UTF-8 loop over DecodeOne, which moves their shared index
 * itself; two take U+FFFD for an ill-formed part through DecodeOrReplace, the third spells its
 * bytes out. Characters then leave through AppendUtf16 or AppendUtf8, which expect a valid code
 * point and check nothing.
 */
#include "text/text.h"

#include <cstdint>

namespace vkprobe::text {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// What DecodeOne yields for an ill-formed part: no character has this value.
constexpr char32_t kIllFormed = 0x110000;

// Decodes one character at `i`, advancing `i` past the bytes it used. An ill-formed
// sequence stops at the first byte that cannot continue it (the Unicode "maximal
// subpart" rule) and yields kIllFormed.
char32_t DecodeOne(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;

  int extra;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  char32_t cp;
  // C0 and C1 could only start overlong forms of ASCII, so they fall to the last branch with stray
  // continuation bytes and F5 to FF.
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
    const uint8_t b = byte(i);
    // `i` stays on the offending byte, which the next call reads as a lead: E2 82 41 gives one
    // ill-formed part, then "A".
    if (b < lo || b > hi) return kIllFormed;
    // Only the second byte has a narrowed range.
    lo = 0x80, hi = 0xBF;
    // E2 82 AC builds 0x2, 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

char32_t DecodeOrReplace(std::string_view s, size_t& i) {
  const char32_t cp = DecodeOne(s, i);
  return cp == kIllFormed ? kReplacement : cp;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

int Pos(std::string_view pattern, std::string_view text) {
  // find() would report an empty pattern at offset 0, which would come out as position 1.
  if (pattern.empty() || text.empty() || pattern.size() > text.size()) return 0;
  const size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Copy(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start) - 1;
  // Both tests come before substr: a negative count would turn into a huge size_t and take the
  // whole rest, and a start beyond the end would throw.
  if (count < 0 || from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<size_t>(count)));
}

std::string Utf16ToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::u16string AnsiToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // No increment here: DecodeOne consumes at least the lead byte, so the loop ends even on bad
  // input.
  for (size_t i = 0; i < text.size();) AppendUtf16(out, DecodeOrReplace(text, i));
  return out;
}

std::string Utf8ToAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf8(out, DecodeOrReplace(text, i));
  return out;
}

std::string Utf8ToAnsiShowingBadBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t from = i;
    const char32_t cp = DecodeOne(text, i);
    if (cp != kIllFormed) {
      AppendUtf8(out, cp);
      continue;
    }
    for (size_t k = from; k < i; ++k) {
      // Unsigned, because a negative char shifted right would index before the start of kHex.
      const auto byte = static_cast<uint8_t>(text[k]);
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

}  // namespace vkprobe::text
