// Bytes as Base64 text (RFC 4648, the standard alphabet, "=" padding, no line breaks), as a
// HAR log carries a body that is not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::text {

std::string Base64(std::string_view bytes);

}  // namespace vkprobe::text
