// Where the service settings come from: the INI file $XDG_CONFIG_HOME/vkprobe/vkprobe.conf
// (~/.config when the variable is unset or empty), each key overridden by its environment
// variable.
#pragma once

#include <string>

#include "settings/settings_check.h"

namespace vkprobe::settings {

std::string SettingsFilePath();

// Where the program keeps what it remembers between runs: $XDG_STATE_HOME (~/.local/state when
// the variable is unset, empty or no absolute path).
std::string StateHome();

// The keys AppId, AppSecret, SiteRoot and ApiEndpoint of the file's root group, each
// replaced by VKPROBE_APP_ID, VKPROBE_APP_SECRET, VKPROBE_SITE_ROOT or VKPROBE_API_ENDPOINT
// when that variable is set, even to the empty text. A file that cannot be read holds no key.
FoundSettings ReadSettings(const std::string& file_path);

}  // namespace vkprobe::settings
