// The body of a form post (application/x-www-form-urlencoded): encoding the lines for the
// wire, and decoding a line as sent for reading.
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
  std::string name;   // as it stands: names go out as given
  std::string value;  // decoded; empty for a line without "="
};

// A line as EncodeForm rewrote it (or a field of a URL's query), split at its first "=" with
// the value's "%XX" escapes turned back into bytes; a "%" without two hex digits stays.
FormField DecodeFormLine(std::string_view line);

}  // namespace vkprobe::http
