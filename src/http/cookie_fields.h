// The cookies of a request's Cookie line, as an inspector lists them, and the one parser of an
// answer's Set-Cookie value, which the cookie store files from.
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

// One Set-Cookie value as the cookie store reads it, which the inspector and the HAR show:
// what the store keeps is what they show.
struct SetCookie {
  std::string name;   // before the first "=" of the first item, the item trimmed as a whole:
  std::string value;  // "a = b" is the name "a " and the value " b"
  std::optional<std::string> path;    // surrounding double quotes taken off; "" reads "/"
  std::optional<std::string> domain;  // lower case, a leading "." taken off; "" counts as none
  std::optional<std::chrono::sys_seconds> expires;  // when its Expires attribute is a date
  std::optional<std::chrono::seconds> max_age;      // when its Max-Age is a decimal number
  std::optional<std::string> same_site;
  bool http_only = false;
  bool secure = false;
};

// The cookie of one Set-Cookie value: the first item is name and value, the rest its
// attributes, each item trimmed as a whole (attribute names ignoring case; the last of each
// counts, unknown ones are skipped).
SetCookie ParseSetCookie(std::string_view set_cookie);

// Whether an answer's header called `name` sets a cookie: Set-Cookie or Set-Cookie2, ignoring
// case, as the store files both.
bool IsSetCookieHeader(std::string_view name);

}  // namespace vkprobe::http
