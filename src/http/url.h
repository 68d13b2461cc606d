// URL splitting and the resolution of a redirect's Location against the current URL.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::http {

struct Url {
  std::string scheme;     // lower case; empty for a relative reference
  std::string host;       // as written; empty for a relative reference
  int port = 0;           // 80 for "http" and 443 for "https" when the URL names none
  std::string directory;  // the path up to and including its last "/"
  std::string document;   // the rest of the path
  std::string query;      // from "?" on, or empty

  std::string Target() const { return directory + document + query; }
  // The absolute URL: scheme, host, the port unless it is the scheme's own, and the target.
  std::string Text() const;
  // The Host header's value: the host, with ":" and the port unless it is 80.
  std::string HostHeader() const;
  // Same scheme, host (ignoring case) and port.
  bool SameOrigin(const Url& other) const;
};

// Splits `text`; a "#" fragment is dropped. A port that is no decimal number up to 65535
// becomes 0, which no connection reaches.
Url SplitUrl(std::string_view text);

// `location` taken relative to `base`: an absolute URL stands alone; otherwise the scheme, host
// and port stay, a path starting with "/" replaces the base path and any other path is
// appended to the base directory.
Url ResolveLocation(const Url& base, std::string_view location);

}  // namespace vkprobe::http
