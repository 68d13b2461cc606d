// What vkprobe-call makes of an answer that is JSON: the service's error object, and the
// indented form for reading.
#pragma once

#include <optional>
#include <string>

namespace vkprobe::call {

// The answer is a JSON object with an "error" member, which is how the service says no.
bool IsErrorObject(const std::string& answer);

// The answer indented by two spaces, members in their order and Cyrillic as characters;
// nothing when the answer is no JSON.
std::optional<std::string> IndentedJson(const std::string& answer);

}  // namespace vkprobe::call
