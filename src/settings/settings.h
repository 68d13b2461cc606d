// The service settings the program runs with, read once at start-up.
#pragma once

#include <string>

namespace vkprobe {

struct Settings {
  std::string app_id;        // decimal digits; the application's id on the service
  std::string app_secret;    // mixed into every signature, never shown or sent
  std::string site_root;     // "http://host[:port]", no trailing "/"
  std::string api_endpoint;  // "http://host[:port]/.../api.php"
};

}  // namespace vkprobe
