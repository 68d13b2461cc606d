/*
 * Joins the file reading and the checks into the calls a program makes at start-up; once
 * EraseSecretVariable has run, a later LoadSettings no longer sees that variable.
 */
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

void EraseSecretVariable() {
  const char* name = settings::kAppSecretName.variable;
  // unsetenv alone would leave the characters in memory; explicit_bzero is not optimised away.
  if (char* value = std::getenv(name)) explicit_bzero(value, std::strlen(value));
  unsetenv(name);
}

bool AnySettingGiven() {
  const settings::FoundSettings found = settings::ReadSettings(settings::SettingsFilePath());
  return found.app_id || found.app_secret || found.site_root || found.api_endpoint;
}

}  // namespace vkprobe::settings
