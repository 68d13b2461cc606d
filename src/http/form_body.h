// The body of a form post (application/x-www-form-urlencoded).
#pragma once

#include <string>
#include <vector>

namespace vkprobe::http {

// Rewrites the value of every "name=value" line in place to its percent-encoded form (names
// and lines without "=" stay as they are) and returns the lines joined by "&", with spaces
// and control bytes cut from both ends of the whole.
std::string EncodeForm(std::vector<std::string>& lines);

}  // namespace vkprobe::http
