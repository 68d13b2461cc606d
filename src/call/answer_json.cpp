#include "call/answer_json.h"

#include <nlohmann/json.hpp>

namespace vkprobe::call {

namespace {

// Ordered, so that the indented answer keeps the service's member order.
using Json = nlohmann::ordered_json;

Json Parse(const std::string& answer) {
  return Json::parse(answer, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

bool IsErrorObject(const std::string& answer) {
  const Json json = Parse(answer);
  return json.is_object() && json.contains("error");
}

std::optional<std::string> IndentedJson(const std::string& answer) {
  const Json json = Parse(answer);
  if (json.is_discarded()) return std::nullopt;
  return json.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace vkprobe::call
