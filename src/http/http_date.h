// The dates cookies carry in "expires", read by the cookie-date algorithm of RFC 6265
// §5.1.1, as browsers read them.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace vkprobe::http {

// Takes the first time of day (h:m:s), day of month, month name and year among the text's
// tokens, whatever else stands around them: the three HTTP forms, the "06-Nov-1994" cookie
// form, a numeric zone such as "+0000", quotes. Two-digit years from 70 on are 19xx, below
// 70 20xx. Nothing when a part is missing or out of range, or the day does not exist.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);

}  // namespace vkprobe::http
