#include "text/shell_quote.h"

#include "text/bytes.h"
#include "text/text.h"

namespace vkprobe::text {

// Text that is not valid UTF-8 goes with every byte from 0x80 on escaped: a terminal or the
// clipboard would turn such bytes into replacement characters, and the command would send
// other bytes than the request did.
std::string ShellQuote(std::string_view text) {
  const bool escape_high = !IsUtf8(text);
  if (!escape_high && !HasControlByte(text)) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      quoted += {'\\', c};
    } else if (IsControlByte(c) || (escape_high && byte >= 0x80)) {
      AppendEscapedByte(quoted, byte, HexCase::kLower);
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace vkprobe::text
