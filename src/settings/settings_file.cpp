#include "settings/settings_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "settings/ini_text.h"

namespace vkprobe::settings {

namespace {

constexpr char kFileBelowConfigHome[] = "/vkprobe/vkprobe.conf";

std::string HomeDirectory() {
  // An empty HOME is treated like an unset one, and the user database is asked instead.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = getpwuid(getuid());
  // With no home known, the settings path starts at "/.config".
  return user && user->pw_dir ? user->pw_dir : "";
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A stream that failed to open gives an empty text here, so a missing file simply holds no keys.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::optional<FoundValue> Read(const std::map<std::string, std::string>& file,
                               const SettingName& name) {
  if (const char* value = std::getenv(name.variable)) return FoundValue{value, true};
  const auto found = file.find(name.key);
  if (found == file.end()) return std::nullopt;
  return FoundValue{found->second};
}

}  // namespace

std::string SettingsFilePath() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const std::string base = config_home && *config_home ? config_home : HomeDirectory() + "/.config";
  return base + kFileBelowConfigHome;
}

std::string StateHome() {
  const char* state_home = std::getenv("XDG_STATE_HOME");
  return state_home && *state_home == '/' ? state_home : HomeDirectory() + "/.local/state";
}

FoundSettings ReadSettings(const std::string& file_path) {
  const std::map<std::string, std::string> file = ReadRootGroup(FileText(file_path));
  return {Read(file, kAppIdName), Read(file, kAppSecretName), Read(file, kSiteRootName),
          Read(file, kApiEndpointName)};
}

}  // namespace vkprobe::settings
