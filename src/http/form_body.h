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

// One field of a body (the text between two "&") or of a URL's query, split at its first "=",
// name and value each decoded as the receiving server reads them: "%XX" is that byte, "+" a
// space, and a "%" without two hexadecimal digits stays as it is. Names go out as the user
// typed them, so a view meets such a "%" in a name of its own client's post.
FormField DecodeFormLine(std::string_view line);

// Throws vkprobe::Error naming the escape and the field when `field` holds a "%" without two
// hexadecimal digits: a captured body that a reader should not guess at.
void RequireWellFormedEscapes(std::string_view field);

}  // namespace vkprobe::http
