#include "options.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace vkprobe::sandbox {

const char kUsage[] =
    "usage: vkprobe-sandbox --app-id DIGITS --secret TEXT --user LOGIN --password TEXT\n"
    "                       --user-id DIGITS [--port N] [--short-session]\n"
    "                       [--success-delay-ms N]\n"
    "A local stand-in for the service: login page, home page and /api.php on 127.0.0.1.\n"
    "  --port N              port to listen on; 0 (the default) picks a free one\n"
    "  --app-id DIGITS       the application id the login page and api.php accept\n"
    "  --secret TEXT         the application secret every signature must include\n"
    "  --user, --password    the one account the login page accepts\n"
    "  --user-id DIGITS      that account's numeric id\n"
    "  --short-session       hand out 32-character session ids (a failed capture)\n"
    "  --success-delay-ms N  send the end of the login success page N ms late\n"
    "  --help                show this text\n"
    "On start it prints \"listening on 127.0.0.1:PORT\" on stdout.\n";

namespace {

constexpr int kMaxDelayMs = 60'000;

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ParseNumber(std::string_view option, std::string_view value, int max) {
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (!IsDigits(value) || ec != std::errc() || end != value.data() + value.size() || n > max) {
    throw std::invalid_argument(std::string(option) + " wants a number from 0 to " +
                                std::to_string(max));
  }
  return n;
}

void Require(std::string_view option, const std::string& value) {
  if (value.empty()) throw std::invalid_argument(std::string(option) + " is missing");
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      o.help = true;
      return o;
    }
    if (option == "--short-session") {
      o.short_session = true;
      continue;
    }
    if (i + 1 >= argc) throw std::invalid_argument(std::string(option) + " wants a value");
    const std::string value = argv[++i];
    if (option == "--port") {
      o.port = ParseNumber(option, value, 65535);
    } else if (option == "--success-delay-ms") {
      o.success_delay_ms = ParseNumber(option, value, kMaxDelayMs);
    } else if (option == "--app-id") {
      o.app_id = value;
    } else if (option == "--secret") {
      o.secret = value;
    } else if (option == "--user") {
      o.user = value;
    } else if (option == "--password") {
      o.password = value;
    } else if (option == "--user-id") {
      o.user_id = value;
    } else {
      throw std::invalid_argument("unknown option " + std::string(option));
    }
  }
  Require("--app-id", o.app_id);
  Require("--secret", o.secret);
  Require("--user", o.user);
  Require("--password", o.password);
  Require("--user-id", o.user_id);
  if (!IsDigits(o.app_id)) throw std::invalid_argument("--app-id wants decimal digits");
  if (!IsDigits(o.user_id)) throw std::invalid_argument("--user-id wants decimal digits");
  return o;
}

}  // namespace vkprobe::sandbox
