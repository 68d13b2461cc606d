#include "form.h"

#include "text/bytes.h"

namespace vkprobe::sandbox {

namespace {

// A "%" without two hex digits after it is kept as it stands.
std::string DecodeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < field.size() && text::HexValue(field[i + 1]) >= 0 &&
               text::HexValue(field[i + 2]) >= 0) {
      out += static_cast<char>(text::HexValue(field[i + 1]) * 16 + text::HexValue(field[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> DecodeForm(std::string_view body) {
  std::vector<std::string> lines;
  while (!body.empty()) {
    const size_t amp = body.find('&');
    const std::string_view field = body.substr(0, amp);
    if (!field.empty()) lines.push_back(DecodeField(field));
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return lines;
}

std::string_view LineName(std::string_view line) { return line.substr(0, line.find('=')); }

std::optional<std::string> FieldValue(const std::vector<std::string>& lines,
                                      std::string_view name) {
  for (const std::string& line : lines) {
    // The "=" must follow the name at once, so "sid" does not match "sid2=x". The size test keeps
    // the index in range, and "sid=" yields an empty value, not nullopt.
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
      return line.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t semicolon = header.find(';');
    const std::string_view cookie = Trim(header.substr(0, semicolon));
    const size_t eq = cookie.find('=');
    // The split is at the first "=", so a value may hold more of them: "a=b=c" gives "b=c".
    if (eq != std::string_view::npos && cookie.substr(0, eq) == name) {
      return std::string(cookie.substr(eq + 1));
    }
    if (semicolon == std::string_view::npos) break;
    header.remove_prefix(semicolon + 1);
  }
  return std::nullopt;
}

}  // namespace vkprobe::sandbox
