#include "text/shell_quote.h"

#include "text/text.h"

namespace vkprobe::text {

namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

// Text that is not valid UTF-8 goes with every byte from 0x80 on escaped: a terminal or the
// clipboard would turn such bytes into replacement characters, and the command would send
// other bytes than the request did.
std::string ShellQuote(std::string_view text) {
  const bool escape_high = Utf8ToAnsi(text) != text;
  bool plain = !escape_high;
  for (char c : text) plain = plain && !IsControl(c);
  if (plain) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "$'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      quoted += {'\\', c};
    } else if (IsControl(c) || (escape_high && byte >= 0x80)) {
      quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace vkprobe::text
