// The service settings the program runs with, read once at start-up from the INI file
// $XDG_CONFIG_HOME/vkprobe/vkprobe.conf (~/.config/vkprobe/vkprobe.conf when that variable is
// unset), each key overridden by its environment variable. Plain C++: the window and the
// command line share it.
#pragma once

#include <optional>
#include <string>

namespace vkprobe::settings {

struct Settings {
  std::string app_id;        // decimal digits; the application's id on the service
  std::string app_secret;    // mixed into every signature, never shown or sent
  std::string site_root;     // "http://host[:port]", no trailing "/"
  std::string api_endpoint;  // "http://host[:port]/.../api.php"
};

// What a run uses the settings for: sending needs all four; a run that only signs
// (vkprobe-call --dry-run) uses AppId and AppSecret, and the addresses are then neither needed
// nor checked.
enum class SettingsUse { kSend, kSignOnly };

// The keys AppId, AppSecret, SiteRoot and ApiEndpoint, each replaced by VKPROBE_APP_ID,
// VKPROBE_APP_SECRET, VKPROBE_SITE_ROOT or VKPROBE_API_ENDPOINT when that variable is set (even
// to the empty text); AppId defaults to 270415. Throws vkprobe::Error naming every missing or
// malformed setting at once, one per line, each with where to fix it; the message never
// repeats a value, the secret least of all.
Settings LoadSettings(SettingsUse use = SettingsUse::kSend);

// Marks the process non-dumpable, for the secret it is about to hold: no core dump of it, and
// no other process of the same user may read its memory, as ssh-agent keeps its keys. Called
// before the settings are loaded.
void GuardSecretMemory();

// Takes VKPROBE_APP_SECRET out of the process environment (TakeVariable). Called once the
// settings are loaded, before any input is read and before any child process exists.
void EraseSecretVariable();

// The variable's value, taken out of the process environment with its characters overwritten
// in place first, so that no child process inherits it and the environment block that
// /proc/PID/environ shows keeps no copy of it; nothing when it is not set.
std::optional<std::string> TakeVariable(const char* name);

// The settings a run goes on with: LoadSettings, then EraseSecretVariable, so that the secret
// is out of the environment as soon as it is read. When they are refused nothing is erased,
// and the run ends.
Settings TakeSettings(SettingsUse use = SettingsUse::kSend);

// Whether the file or the environment gives any of the four settings; when none is given the
// program has not been set up on this machine yet.
bool AnySettingGiven();

}  // namespace vkprobe::settings
