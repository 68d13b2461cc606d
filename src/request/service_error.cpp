/*
 * Recognises an error answer and copies its code and message into strings that do not depend on
 * the answer's memory.
 */
#include "request/service_error.h"

#include "json/json_view.h"

namespace vkprobe::request {

std::optional<ServiceError> ServiceErrorOf(std::string_view answer) {
  if (!json::IsObjectWithMember(answer, "error")) return std::nullopt;
  const auto member = [&](std::string_view name) {
    // A missing member gives empty text; the answer still counts as an error.
    return std::string(json::MemberToken(answer, {"error", name}).value_or(""));
  };
  return ServiceError{.code = member("error_code"), .message = member("error_msg")};
}

}  // namespace vkprobe::request
