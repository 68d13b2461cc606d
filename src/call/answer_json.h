// What vkprobe-call makes of an answer that is JSON: the service's error object.
#pragma once

#include <string>

namespace vkprobe::call {

// The answer is a JSON object with an "error" member, which is how the service says no.
bool IsErrorObject(const std::string& answer);

}  // namespace vkprobe::call
