#include "http/form_body.h"

#include <string_view>

#include "error.h"
#include "text/bytes.h"

namespace vkprobe::http {

namespace {

// Bytes 0x21-0x80 go out raw except these: the characters that URL parsing treats specially,
// and "&" and "+", which the server would read as a field break and a space, breaking the
// value that the signature covers.
constexpr std::string_view kEscaped = "*#%<>[]&+";

bool Raw(unsigned char byte) {
  return byte >= 0x21 && byte <= 0x80 && kEscaped.find(static_cast<char>(byte)) == kEscaped.npos;
}

std::string EncodeValue(std::string_view value) {
  std::string encoded;
  encoded.reserve(value.size());
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (Raw(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      text::AppendHexByte(encoded, byte);
    }
  }
  return encoded;
}

// The length of the "%" escape at `part[i]`: 3 with two hexadecimal digits, else 0.
std::size_t EscapeLength(std::string_view part, std::size_t i) {
  return i + 2 < part.size() && text::HexValue(part[i + 1]) >= 0 && text::HexValue(part[i + 2]) >= 0
             ? 3
             : 0;
}

std::string DecodePart(std::string_view part) {
  std::string decoded;
  decoded.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '+') {
      decoded += ' ';
    } else if (part[i] == '%' && EscapeLength(part, i) != 0) {
      decoded += static_cast<char>(text::HexValue(part[i + 1]) * 16 + text::HexValue(part[i + 2]));
      i += 2;
    } else {
      decoded += part[i];
    }
  }
  return decoded;
}

}  // namespace

std::string EncodeForm(std::vector<std::string>& lines) {
  std::string joined;
  for (std::string& line : lines) {
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      // The right side is a complete new string before the assignment, so the view into the old
      // `line` is still valid while it is read. "a=1&2" becomes "a=1%262".
      line = line.substr(0, equals + 1) + EncodeValue(std::string_view(line).substr(equals + 1));
    }
    joined += line;
    joined += "\r\n";
  }
  std::size_t first = 0;
  std::size_t end = joined.size();
  while (first < end && static_cast<unsigned char>(joined[first]) <= 0x20) ++first;
  while (end > first && static_cast<unsigned char>(joined[end - 1]) <= 0x20) --end;
  // The cut also takes the last line's CR LF, so two lines "a=1" and "b=2" give "a=1&b=2" with no
  // "&" at the end.
  std::string body = joined.substr(first, end - first);
  // A single line has no line break to turn into "&".
  if (lines.size() < 2) return body;
  std::string fields;
  fields.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      fields += '&';
      ++i;
    } else {
      fields += body[i];
    }
  }
  return fields;
}

FormField DecodeFormLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  const std::string_view name = line.substr(0, equals);
  if (equals == std::string_view::npos) return {DecodePart(name), {}};
  return {DecodePart(name), DecodePart(line.substr(equals + 1))};
}

void RequireWellFormedEscapes(std::string_view field) {
  const std::string_view name = field.substr(0, field.find('='));
  for (std::size_t i = field.find('%'); i != std::string_view::npos; i = field.find('%', i + 1)) {
    if (EscapeLength(field, i) == 0) {
      // The message shows no value, which may be a session id.
      throw Error("bad percent escape \"" + std::string(field.substr(i, 3)) +
                  "\" in the field named \"" + std::string(name) +
                  "\" (\"%\" takes two hexadecimal digits)");
    }
  }
}

}  // namespace vkprobe::http
