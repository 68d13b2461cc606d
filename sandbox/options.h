// The sandbox's command line and environment: everything it needs to stand in for the
// service, nothing built in, so the tests and the demo choose the secret and the account.
// The secret and the password come from the environment or from a file, never from the
// command line, which every user of the machine can read (ps, /proc/PID/cmdline).
#pragma once

#include <functional>
#include <string>

#include "api.h"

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
  Behaviour behaviour;
  bool help = false;
  bool version = false;
};

inline constexpr char kSecretVariable[] = "VKPROBE_SANDBOX_SECRET";
inline constexpr char kPasswordVariable[] = "VKPROBE_SANDBOX_PASSWORD";

extern const char kUsage[];
extern const char kVersionLine[];

// The value of an environment variable, or nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;

// --secret-file and --password-file win over the variables. A file's one trailing line end
// is not part of the value. Throws std::invalid_argument with a message naming the
// offending option, variable or file.
Options ParseOptions(int argc, const char* const* argv, const Environment& environment);

}  // namespace vkprobe::sandbox
