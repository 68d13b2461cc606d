// The sandbox's command line: everything it needs to stand in for the service, nothing
// built in, so the tests and the demo choose the secret and the account.
#pragma once

#include <string>

namespace vkprobe::sandbox {

struct Options {
  int port = 0;  // 0: the system picks a free one
  std::string app_id;
  std::string secret;
  std::string user;
  std::string password;
  std::string user_id;
  bool short_session = false;  // hand out session ids too short to be accepted
  int success_delay_ms = 0;    // hold the success page back before its last part
  bool help = false;
};

extern const char kUsage[];

// Throws std::invalid_argument with a message naming the offending option.
Options ParseOptions(int argc, const char* const* argv);

}  // namespace vkprobe::sandbox
