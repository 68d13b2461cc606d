// The answers of /api.php: the checks the service makes on every call, in the format the call
// asks for, the few methods it knows (with demo data in UTF-8 and Cyrillic), and the errors a
// client meets on purpose: too many calls per second, the same post repeated, a captcha for a
// post, a failure forced by a switch. Shared by the server's threads.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "captcha.h"
#include "sessions.h"

namespace vkprobe::sandbox {

struct Account {
  std::string app_id;
  std::string secret;
  std::string user_id;
};

// What the switches turn off or force; by default every case is met as the service meets it.
struct Behaviour {
  enum class Captcha { kOff, kPosts, kAlways };
  Captcha captcha = Captcha::kPosts;
  bool rate_limit = true;     // error 6 on a fourth call within a second
  bool flood_control = true;  // error 9 for the same post within a minute
  int fail = 0;               // a code every signed call is answered with; 0: none
};

// The service's limits.
constexpr std::size_t kCallsPerSecond = 3;
constexpr std::int64_t kRateWindowMs = 1000;
constexpr std::int64_t kFloodWindowMs = 60'000;

// The error codes the stand-in answers with and their messages, as the service words them;
// empty for a code it does not know.
std::string ErrorMessage(int code);

struct ApiAnswer {
  std::string body;
  std::string content_type;
  std::string outcome;  // for the log: the method answered or the error given
};

struct Now {
  std::time_t seconds = 0;        // the wall clock, for getServerTime
  std::int64_t milliseconds = 0;  // a steady clock, for the limits
};

class Api {
 public:
  // `origin` is where the captcha images are, "http://127.0.0.1:PORT".
  Api(Account account, const Sessions& sessions, Behaviour behaviour);

  void SetOrigin(std::string origin) { origin_ = std::move(origin); }

  // `body` is the call's form body as it came.
  ApiAnswer Answer(std::string_view body, Now now);

  Captchas& CaptchaStore() { return captchas_; }

 private:
  struct Call;
  ApiAnswer Checked(Call& call);
  ApiAnswer WallPost(Call& call);
  bool OverRate(std::int64_t now_ms);

  const Account account_;
  const Sessions& sessions_;
  const Behaviour behaviour_;
  std::string origin_;
  Captchas captchas_;
  std::mutex mutex_;
  std::deque<std::int64_t> recent_calls_;             // of the account's user, oldest first
  std::map<std::string, std::int64_t> recent_posts_;  // each post's text and when it went up
  std::int64_t posts_ = 0;
};

}  // namespace vkprobe::sandbox
