// What vkprobe-call writes to standard error for the service's error object: its code and
// message, the hint for the code, and for error 14 the image's address and the command that
// repeats the call with the captcha's answer.
#pragma once

#include <string>
#include <vector>

#include "request/service_error.h"

namespace vkprobe::cli {

// `args` are the command line's arguments after the program's name.
std::string ServiceErrorText(const request::ServiceError& error,
                             const std::vector<std::string>& args);

}  // namespace vkprobe::cli
