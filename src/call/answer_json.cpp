/*
 * Leaves the parsing to json::IsObjectWithMember and supplies just the member name.
 */
#include "call/answer_json.h"

#include "json/json_view.h"

namespace vkprobe::call {

bool IsErrorObject(const std::string& answer) { return json::IsObjectWithMember(answer, "error"); }

}  // namespace vkprobe::call
