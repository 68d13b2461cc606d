// Single bytes and their spelling: hexadecimal digits both ways, a byte written "\xNN" for
// display, and the control-byte test that decides which bytes a line or a screen must not see
// raw. One table for every module, so that a digit's case or a bound cannot drift.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::text {

enum class HexCase { kUpper, kLower };

// The digit of `value` (0-15).
inline char HexDigit(unsigned value, HexCase letters = HexCase::kUpper) {
  static constexpr char kDigits[] = "0123456789ABCDEF0123456789abcdef";
  return kDigits[(value & 15) + (letters == HexCase::kLower ? 16 : 0)];
}

// The value of the digit `c` (0-9, a-f, A-F), or -1 when it is none.
inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the byte as two digits, high first.
inline void AppendHexByte(std::string& out, unsigned char byte, HexCase letters = HexCase::kUpper) {
  out.append({HexDigit(byte >> 4, letters), HexDigit(byte, letters)});
}

// Appends the byte as "\xNN", as views and logs show a byte they must not show raw.
inline void AppendEscapedByte(std::string& out, unsigned char byte,
                              HexCase letters = HexCase::kUpper) {
  out.append({'\\', 'x', HexDigit(byte >> 4, letters), HexDigit(byte, letters)});
}

// 0x00-0x1F and 0x7F: the bytes that break a header line or act on a terminal.
inline bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

inline bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    if (IsControlByte(c)) return true;
  }
  return false;
}

// Space, tab, line feed and carriage return: white space as JSON and XML both define it.
inline bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Without white space at both ends.
inline std::string_view TrimWhitespace(std::string_view text) {
  while (!text.empty() && IsWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vkprobe::text
