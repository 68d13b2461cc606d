#include "options.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "error.h"
#include "file/user_file_reader.h"
#include "text/number.h"

namespace vkprobe::sandbox {

const char kUsage[] =
    "usage: vkprobe-sandbox --app-id DIGITS --user LOGIN --user-id DIGITS\n"
    "                       [--secret-file FILE] [--password-file FILE] [--port N]\n"
    "                       [--short-session] [--success-delay-ms N]\n"
    "                       [--captcha posts|always|off] [--rate-limit on|off]\n"
    "                       [--flood-control on|off] [--fail CODE]\n"
    "A local stand-in for the service: login page, home page and /api.php on 127.0.0.1.\n"
    "  --port N               port to listen on; 0 (the default) picks a free one\n"
    "  --app-id DIGITS        the application id the login page and api.php accept\n"
    "  --secret-file FILE     the application secret every signature must include;\n"
    "                         else the variable VKPROBE_SANDBOX_SECRET\n"
    "  --user LOGIN           the one account the login page accepts\n"
    "  --password-file FILE   that account's password; else VKPROBE_SANDBOX_PASSWORD\n"
    "  --user-id DIGITS       that account's numeric id\n"
    "  --short-session        hand out 32-character session ids (a failed capture)\n"
    "  --success-delay-ms N   send the end of the login success page N ms late\n"
    "  --captcha posts|always|off\n"
    "                         error 14 (captcha needed) for every wall.post (the default),\n"
    "                         for every signed call, or never\n"
    "  --rate-limit on|off    error 6 for a fourth call within a second (default on)\n"
    "  --flood-control on|off error 9 for wall.post of the same text within a minute\n"
    "                         (default on)\n"
    "  --fail CODE            answer every signed call with error CODE: 1, 2, 3, 5, 6, 7,\n"
    "                         9, 10, 15, 100 or 113\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "The secret and the password are never taken from the command line, where every\n"
    "user of the machine can read them.\n"
    "On start it prints \"listening on 127.0.0.1:PORT\" on stdout.\n";

const char kVersionLine[] = "vkprobe-sandbox " VKPROBE_VERSION "\n";

namespace {

constexpr int kMaxDelayMs = 60'000;

// Compares with '0' and '9' directly, so the locale plays no part. "42" passes; "", "-1" and "4 2"
// do not.
bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ReadDecimal moves `value` past the digits it reads, so whatever is left is trailing text: "80x"
// leaves "x" and is refused like a number above max.
int ParseNumber(std::string_view option, std::string_view value, int max) {
  std::uint64_t n = 0;
  if (vkprobe::text::ReadDecimal(value, n, max) != vkprobe::text::NumberRead::kOk ||
      !value.empty()) {
    throw std::invalid_argument(std::string(option) + " wants a number from 0 to " +
                                std::to_string(max));
  }
  // Loses nothing, since n is at most max, itself an int.
  return static_cast<int>(n);
}

// A secret or a password is a line; a larger file is none.
constexpr std::size_t kMaxValueFileBytes = 4096;

bool OnOff(std::string_view option, std::string_view value) {
  if (value != "on" && value != "off") {
    throw std::invalid_argument(std::string(option) + " wants on or off");
  }
  return value == "on";
}

Behaviour::Captcha CaptchaMode(std::string_view value) {
  if (value == "posts") return Behaviour::Captcha::kPosts;
  if (value == "always") return Behaviour::Captcha::kAlways;
  if (value == "off") return Behaviour::Captcha::kOff;
  throw std::invalid_argument("--captcha wants posts, always or off");
}

// The codes a switch may force: those the stand-in words, but not 14, which needs a captcha
// (--captcha always), 4, which needs a wrong signature, and 101, which a wrong api_id gives.
int FailCode(std::string_view value) {
  constexpr int kForcible[] = {1, 2, 3, 5, 6, 7, 9, 10, 15, 100, 113};
  const int code = ParseNumber("--fail", value, 999);
  if (std::find(std::begin(kForcible), std::end(kForcible), code) == std::end(kForcible)) {
    throw std::invalid_argument(
        "--fail wants one of 1, 2, 3, 5, 6, 7, 9, 10, 15, 100, 113 (for 14: --captcha always)");
  }
  return code;
}

std::string ReadValueFile(std::string_view option, const std::string& path) {
  std::string value;
  try {
    value = vkprobe::file::ReadUserFile(path, {"the file", kMaxValueFileBytes});
  } catch (const vkprobe::Error& error) {
    throw std::invalid_argument(std::string(option) + ": " + std::string(error.Message()));
  }
  if (value.ends_with('\n')) value.pop_back();
  if (value.ends_with('\r')) value.pop_back();
  if (value.empty()) throw std::invalid_argument(std::string(option) + ": " + path + " is empty");
  return value;
}

// A file named on the command line, else the variable.
std::string Secret(std::string_view file_option, const std::string& file, const char* variable,
                   const Environment& environment) {
  // An empty file name counts as none given and falls through to the variable.
  if (!file.empty()) return ReadValueFile(file_option, file);
  const char* value = environment(variable);
  // A variable set to nothing is treated like one that is not set, so the result is never empty.
  if (value == nullptr || *value == '\0') {
    throw std::invalid_argument(std::string(file_option) + " or the variable " + variable +
                                " is missing");
  }
  return value;
}

void Require(std::string_view option, const std::string& value) {
  if (value.empty()) throw std::invalid_argument(std::string(option) + " is missing");
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv, const Environment& environment) {
  Options o;
  std::string secret_file;
  std::string password_file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "--version") {
      (option == "--help" ? o.help : o.version) = true;
      return o;
    }
    if (option == "--short-session") {
      o.short_session = true;
      continue;
    }
    // Also "--secret=TEXT"; the message never repeats the value.
    const std::string_view name = option.substr(0, option.find('='));
    if (name == "--secret" || name == "--password") {
      const char* variable = name == "--secret" ? kSecretVariable : kPasswordVariable;
      throw std::invalid_argument(std::string(name) +
                                  " is refused: the command line shows in ps to every user of "
                                  "the machine; use the variable " +
                                  variable + " or " + std::string(name) + "-file FILE");
    }
    if (i + 1 >= argc) throw std::invalid_argument(std::string(option) + " wants a value");
    const std::string value = argv[++i];
    if (option == "--port") {
      o.port = ParseNumber(option, value, 65535);
    } else if (option == "--success-delay-ms") {
      o.success_delay_ms = ParseNumber(option, value, kMaxDelayMs);
    } else if (option == "--captcha") {
      o.behaviour.captcha = CaptchaMode(value);
    } else if (option == "--rate-limit") {
      o.behaviour.rate_limit = OnOff(option, value);
    } else if (option == "--flood-control") {
      o.behaviour.flood_control = OnOff(option, value);
    } else if (option == "--fail") {
      o.behaviour.fail = FailCode(value);
    } else if (option == "--app-id") {
      o.app_id = value;
    } else if (option == "--secret-file") {
      secret_file = value;
    } else if (option == "--user") {
      o.user = value;
    } else if (option == "--password-file") {
      password_file = value;
    } else if (option == "--user-id") {
      o.user_id = value;
    } else {
      throw std::invalid_argument("unknown option " + std::string(option));
    }
  }
  Require("--app-id", o.app_id);
  Require("--user", o.user);
  Require("--user-id", o.user_id);
  if (!IsDigits(o.app_id)) throw std::invalid_argument("--app-id wants decimal digits");
  if (!IsDigits(o.user_id)) throw std::invalid_argument("--user-id wants decimal digits");
  o.secret = Secret("--secret-file", secret_file, kSecretVariable, environment);
  o.password = Secret("--password-file", password_file, kPasswordVariable, environment);
  return o;
}

}  // namespace vkprobe::sandbox
