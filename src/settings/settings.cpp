#include "settings/settings.h"

#include "settings/settings_check.h"
#include "settings/settings_file.h"

namespace vkprobe {

Settings LoadSettings() {
  const std::string path = settings::SettingsFilePath();
  return settings::CheckSettings(settings::ReadSettings(path), path);
}

}  // namespace vkprobe
