// How the service says no: an answer that is a JSON object with an "error" member, whose
// error_code and error_msg tell what went wrong. vkprobe-call's exit status and the exchange
// window's rows both read it from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkprobe::request {

// The error object's members as their tokens are written; empty when one is missing.
struct ServiceError {
  std::string code;
  std::string message;
};

// The answer's error object; nothing when the answer is not one.
std::optional<ServiceError> ServiceErrorOf(std::string_view answer);

}  // namespace vkprobe::request
