// The client's cookie store: files the cookies that answers set and yields the Cookie line
// for a request.
//
// Domains and, within each, cookies keep the order in which they were first stored; a cookie
// of the same domain and name (both ignoring case) overwrites the stored one in place. A host
// matches a cookie domain when it equals it or ends with "." and it (ignoring case); a dotted
// IPv4 host matches only itself. Memory only, for the client's life.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::http {

class CookieStore {
 public:
  // Files the cookie of one Set-Cookie (or Set-Cookie2) value from an answer of `host`.
  void Store(std::string_view set_cookie, std::string_view host, std::chrono::sys_seconds now);

  // Drops the expired cookies, then gives the Cookie line value for a request to `host` whose
  // directory path is `path`: "name=value" joined by "; ", the newest domain's cookies first;
  // nothing when no cookie qualifies. Secure cookies and empty values are never sent.
  std::optional<std::string> Select(std::string_view host, std::string_view path,
                                    std::chrono::sys_seconds now);

 private:
  struct Cookie {
    std::string name;
    std::string value;
    std::string path;
    std::optional<std::chrono::sys_seconds> expiry;
    bool secure = false;
  };
  struct Domain {
    std::string name;
    std::vector<Cookie> cookies;
  };

  std::vector<Domain> domains_;
};

}  // namespace vkprobe::http
