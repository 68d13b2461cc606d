// The answers of /api.php: the checks the service makes on every call and the JSON
// (UTF-8, with Cyrillic names) of the few methods it knows.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "sessions.h"

namespace vkprobe::sandbox {

struct Account {
  std::string app_id;
  std::string secret;
  std::string user_id;
};

struct ApiAnswer {
  std::string json;
  std::string outcome;  // for the log: the method answered or the error given
};

// `body` is the call's form body as it came.
ApiAnswer AnswerApiCall(const Account& account, const Sessions& sessions, std::string_view body,
                        std::time_t now);

}  // namespace vkprobe::sandbox
