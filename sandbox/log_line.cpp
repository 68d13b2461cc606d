#include "log_line.h"

#include "text/bytes.h"

namespace vkprobe::sandbox {

std::string EscapeForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (text::IsControlByte(c) || byte >= 0x80 || c == '\\') {
      text::AppendEscapedByte(out, byte);
    } else {
      out += c;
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
