// The body of a form post (application/x-www-form-urlencoded): encoding the lines for the
// wire, and decoding a field as a server reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::http {

// Rewrites the value of every "name=value" line in place to its percent-encoded form (names
// and lines without "=" stay as they are) and returns the lines joined by "&", with spaces
// and control bytes cut from both ends of the whole.
std::string EncodeForm(std::vector<std::string>& lines);

struct FormField {
  std::string name;
  std::string value;  // empty for a field without "="
};

// One field of a body (the text between two "&"), split at its first "=", name and value each
// decoded as the receiving server reads them: "%XX" is that byte and "+" a space. Throws
// vkprobe::Error naming the escape and the field for a "%" without two hexadecimal digits.
FormField DecodeFormLine(std::string_view line);

}  // namespace vkprobe::http
