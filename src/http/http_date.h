// HTTP dates as cookies carry them in "expires".
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace vkprobe::http {

// Reads the three forms HTTP allows, "Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994", and the common cookie form
// "Sun, 06-Nov-1994 08:49:37 GMT"; nothing when the text is none of them. Two-digit years
// from 70 on are 19xx, below 70 20xx.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);

}  // namespace vkprobe::http
