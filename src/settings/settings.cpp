#include "settings/settings.h"

#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

#include "settings/settings_check.h"
#include "settings/settings_file.h"

namespace vkprobe::settings {

Settings LoadSettings(SettingsUse use) {
  const std::string path = settings::SettingsFilePath();
  return settings::CheckSettings(settings::ReadSettings(path), path, use);
}

void GuardSecretMemory() { prctl(PR_SET_DUMPABLE, 0); }

void EraseSecretVariable() { TakeVariable(settings::kAppSecretName.variable); }

Settings TakeSettings(SettingsUse use) {
  Settings settings = LoadSettings(use);
  EraseSecretVariable();
  return settings;
}

std::optional<std::string> TakeVariable(const char* name) {
  char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string taken = value;
  explicit_bzero(value, std::strlen(value));
  unsetenv(name);
  return taken;
}

bool AnySettingGiven() {
  const settings::FoundSettings found = settings::ReadSettings(settings::SettingsFilePath());
  return found.app_id || found.app_secret || found.site_root || found.api_endpoint;
}

}  // namespace vkprobe::settings
