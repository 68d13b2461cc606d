// The cookies as an inspector lists them: the ones a request's Cookie line sends, and the one
// an answer's Set-Cookie value sets with its attributes. For reading only; what the client
// keeps is the cookie store's business.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::http {

struct SentCookie {
  std::string name;
  std::string value;
};

// The "name=value" items of a Cookie line's value, split at ";" and trimmed of spaces, in
// order; an item without "=" is all name. Empty items are skipped.
std::vector<SentCookie> SentCookies(std::string_view cookie_line);

struct SetCookie {
  std::string name;
  std::string value;
  std::optional<std::string> path;
  std::optional<std::string> domain;
  std::optional<std::chrono::sys_seconds> expires;  // when its Expires attribute is a date
  std::optional<std::string> same_site;
  bool http_only = false;
  bool secure = false;
};

// The cookie of one Set-Cookie value: the first item is name and value, the rest its
// attributes (names ignoring case; the last of each counts, unknown ones are skipped).
SetCookie ParseSetCookie(std::string_view set_cookie);

}  // namespace vkprobe::http
