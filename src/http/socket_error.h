// The texts of socket failures, numbered by the Windows Sockets codes the program's users
// know: "Socket Error # <code>\r\n<text>".
#pragma once

#include <string>

namespace vkprobe::http {

inline constexpr int kHostNotFound = 11001;
inline constexpr int kTimedOut = 10060;

// The Windows Sockets code for a Linux errno value; a value without one stays as it is.
int WinsockCode(int error_number);

// "Socket Error # <code>\r\n" and the code's text, empty for a code without one.
std::string SocketErrorMessage(int code);

[[noreturn]] void ThrowSocketError(int code);

}  // namespace vkprobe::http
