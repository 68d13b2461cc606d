// The answers of /api.php: the checks the service makes on every call and the JSON
// (UTF-8, with Cyrillic names) of the few methods it knows.
#pragma once

#include <ctime>
#include <string>
#include <vector>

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

// `lines` are the decoded form fields of the call.
ApiAnswer AnswerApiCall(const Account& account, const Sessions& sessions,
                        const std::vector<std::string>& lines, std::time_t now);

}  // namespace vkprobe::sandbox
