#include "api.h"

#include "form.h"
#include "signature.h"

namespace vkprobe::sandbox {

namespace {

ApiAnswer Error(int code, const std::string& message) {
  return {
      "{\"error\":{\"error_code\":" + std::to_string(code) + ",\"error_msg\":\"" + message + "\"}}",
      "error " + std::to_string(code) + " " + message};
}

ApiAnswer Response(const std::string& method, const std::string& value) {
  return {"{\"response\":" + value + "}", method + " answered"};
}

}  // namespace

ApiAnswer AnswerApiCall(const Account& account, const Sessions& sessions,
                        const std::vector<std::string>& lines, std::time_t now) {
  if (FieldValue(lines, "api_id") != account.app_id) {
    return Error(101, "Invalid application API ID");
  }
  const auto sid = FieldValue(lines, "sid");
  if (!sid || !sessions.IsLive(*sid)) return Error(5, "User authorization failed");
  if (!IsSignatureValid(account.user_id, lines, account.secret)) {
    return Error(4, "Incorrect signature");
  }
  const std::string method = FieldValue(lines, "method").value_or("");
  if (method == "getProfiles") {
    return Response(method, "[{\"uid\":" + account.user_id +
                                ",\"first_name\":\"Иван\",\"last_name\":\"Петров\"}]");
  }
  if (method == "getUserSettings") return Response(method, "15");
  if (method == "friends.get") return Response(method, "[1045,20371,333148]");
  if (method == "getServerTime") return Response(method, std::to_string(now));
  return Error(3, "Unknown method passed");
}

}  // namespace vkprobe::sandbox
