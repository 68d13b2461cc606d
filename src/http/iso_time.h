// A time as ISO 8601 in UTC with milliseconds ("2027-01-01T05:50:54.123Z"), as browsers write
// a HAR log's startedDateTime and a cookie's expiry; the milliseconds are cut, not rounded.
#pragma once

#include <chrono>
#include <string>

namespace vkprobe::http {

std::string IsoTime(std::chrono::system_clock::time_point time);

}  // namespace vkprobe::http
