// Checking the service settings as found in the settings file and the environment, without
// touching either: every setting must be present and well-formed before the program starts.
#pragma once

#include <optional>
#include <string>

#include "settings/settings.h"

namespace vkprobe::settings {

// A setting's key in the file and its environment variable.
struct SettingName {
  const char* key;
  const char* variable;
};
inline constexpr SettingName kAppIdName{"AppId", "VKPROBE_APP_ID"};
inline constexpr SettingName kAppSecretName{"AppSecret", "VKPROBE_APP_SECRET"};
inline constexpr SettingName kSiteRootName{"SiteRoot", "VKPROBE_SITE_ROOT"};
inline constexpr SettingName kApiEndpointName{"ApiEndpoint", "VKPROBE_API_ENDPOINT"};

// One setting as found; `from_environment` tells where the value came from.
struct FoundValue {
  std::string value;
  bool from_environment = false;
};

struct FoundSettings {
  std::optional<FoundValue> app_id, app_secret, site_root, api_endpoint;
};

// The settings when all are valid; a missing AppId takes the default 270415. Otherwise throws
// vkprobe::Error with one line per bad setting, in the order AppId, AppSecret, SiteRoot,
// ApiEndpoint, each saying what it must look like and where to put it (`file_path` or its
// variable). An https:// address is refused as such: the program speaks no TLS.
// With SettingsUse::kSignOnly the addresses are left out: neither checked nor taken.
Settings CheckSettings(const FoundSettings& found, const std::string& file_path,
                       SettingsUse use = SettingsUse::kSend);

}  // namespace vkprobe::settings
