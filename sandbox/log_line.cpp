/*
 * Builds log text: LogLine runs its three text fields through EscapeForLog and joins them with the
 * status, whose decimal form needs no escaping.
 */
#include "log_line.h"

namespace vkprobe::sandbox {

std::string EscapeForLog(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      // High nibble first: a line feed, 0x0A, gives kHex[0] and kHex[10], shown as \x0A.
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string LogLine(std::string_view method, std::string_view path, int status,
                    std::string_view outcome) {
  return EscapeForLog(method) + " " + EscapeForLog(path) + " " + std::to_string(status) + " " +
         (outcome.empty() ? "-" : EscapeForLog(outcome)) + "\n";
}

}  // namespace vkprobe::sandbox
