// The sandbox's request log: one line per request, "METHOD PATH STATUS OUTCOME", written to
// standard error. What a client sent is shown with every byte outside printable ASCII (and
// the backslash) as \xNN, so that no request can forge a line or drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::sandbox {

std::string EscapeForLog(std::string_view text);

// The whole line, each field escaped, ending in a line feed; an empty outcome is "-".
std::string LogLine(std::string_view method, std::string_view path, int status,
                    std::string_view outcome);

}  // namespace vkprobe::sandbox
