#include "settings/settings_check.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "error.h"
#include "text/bytes.h"
#include "text/number.h"

namespace vkprobe::settings {

namespace {

constexpr char kDefaultAppId[] = "270415";
constexpr char kScheme[] = "http://";
constexpr char kTlsScheme[] = "https://";
constexpr char kApiPath[] = "/api.php";
// Every problem but the last ends in a full stop here; the error box adds the last one.
constexpr char kProblemSeparator[] = ".\n";
// Stated in words in kAppSecret's form text too; change both together.
constexpr size_t kSecretLength = 10;
constexpr std::uint64_t kMaxPort = 65535;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// all_of holds for an empty text, hence the separate test.
bool IsDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }

bool IsAppSecret(std::string_view s) {
  return s.size() == kSecretLength && std::all_of(s.begin(), s.end(), IsLetterOrDigit);
}

// "host" or "host:port": a host name or IPv4 address and a port from 1 to 65535.
bool IsAuthority(std::string_view s) {
  const size_t colon = s.find(':');
  const std::string_view host = s.substr(0, colon);
  const bool host_ok = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return IsLetterOrDigit(c) || c == '.' || c == '-';
  });
  if (!host_ok || colon == std::string_view::npos) return host_ok;
  std::string_view port = s.substr(colon + 1);
  std::uint64_t number = 0;
  // ReadDecimal moves port past the digits, so anything left over means a bad port: "80a" leaves
  // "a". "65536" is too large, "0" fails the last test and an empty port has no digits.
  return text::ReadDecimal(port, number, kMaxPort) == text::NumberRead::kOk && port.empty() &&
         number >= 1;
}

bool IsSiteRoot(std::string_view s) {
  // sizeof counts the closing NUL, so the 7 characters of the scheme are cut. A trailing "/"
  // fails, being allowed neither in a host nor after a port.
  return s.starts_with(kScheme) && IsAuthority(s.substr(sizeof kScheme - 1));
}

// "http://host[:port]/.../api.php": a plain path, no query or fragment.
bool IsApiEndpoint(std::string_view s) {
  if (!s.starts_with(kScheme)) return false;
  s.remove_prefix(sizeof kScheme - 1);
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos || !IsAuthority(s.substr(0, slash))) return false;
  const std::string_view path = s.substr(slash);
  return path.ends_with(kApiPath) && std::none_of(path.begin(), path.end(), [](char c) {
           return text::IsControlByte(c) || c == ' ' || c == '?' || c == '#';
         });
}

struct Rule {
  SettingName name;
  const char* form;
  bool (*valid)(std::string_view);
  bool address;  // an https:// value gets its own explanation
};

constexpr Rule kAppId{kAppIdName, "decimal digits", IsDigits, false};
constexpr Rule kAppSecret{kAppSecretName, "exactly 10 ASCII letters or digits", IsAppSecret, false};
constexpr Rule kSiteRoot{kSiteRootName, "http://host or http://host:port, without a trailing /",
                         IsSiteRoot, true};
constexpr Rule kApiEndpoint{kApiEndpointName, "an http:// address whose path ends in /api.php",
                            IsApiEndpoint, true};

// Takes the setting into `out` when valid; otherwise returns what is wrong and how to fix it.
std::string Check(const Rule& rule, const std::optional<FoundValue>& found,
                  const std::string& file_path, std::string& out) {
  const std::string key = rule.name.key;
  const std::string variable = rule.name.variable;
  const std::string fix = " It must be " + std::string(rule.form) + "; put " + key + "=... in " +
                          file_path + " or set the environment variable " + variable;
  // A variable set to the empty text counts as found, so it is reported as malformed, not missing.
  if (!found) return "The setting " + key + " is missing." + fix;
  if (rule.valid(found->value)) {
    out = found->value;
    return {};
  }
  const std::string where =
      found->from_environment ? "the environment variable " + variable : file_path;
  if (rule.address && found->value.starts_with(kTlsScheme)) {
    return "The setting " + key + " in " + where +
           " is an https:// address, but only http:// is supported: the program speaks no TLS." +
           fix;
  }
  return "The setting " + key + " in " + where + " is malformed." + fix;
}

}  // namespace

Settings CheckSettings(const FoundSettings& found, const std::string& file_path, SettingsUse use) {
  Settings s;
  const std::optional<FoundValue> app_id = found.app_id ? found.app_id : FoundValue{kDefaultAppId};
  const bool sends = use == SettingsUse::kSend;
  // Braced initialisers run left to right, which fixes the order of the problems. An address that
  // is not checked stays empty in s.
  const std::string problems[] = {
      Check(kAppId, app_id, file_path, s.app_id),
      Check(kAppSecret, found.app_secret, file_path, s.app_secret),
      sends ? Check(kSiteRoot, found.site_root, file_path, s.site_root) : std::string(),
      sends ? Check(kApiEndpoint, found.api_endpoint, file_path, s.api_endpoint) : std::string(),
  };
  std::string message;
  for (const std::string& problem : problems) {
    if (problem.empty()) continue;
    if (!message.empty()) message += kProblemSeparator;
    message += problem;
  }
  if (!message.empty()) throw Error(message);
  return s;
}

}  // namespace vkprobe::settings
