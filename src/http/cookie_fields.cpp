/*
 * Cuts cookie text at each ";" with one shared walker, which hands the items in order to a lambda
 * that splits them at "=". A Cookie line fills a list of equals, a Set-Cookie value a single
 * record.
 */
#include "http/cookie_fields.h"

#include "http/ascii.h"
#include "http/http_date.h"

namespace vkprobe::http {

namespace {

// Name and value of one ";"-separated item, both trimmed.
std::pair<std::string, std::string> SplitItem(std::string_view item) {
  item = TrimSpaces(item);
  // Only the first "=" splits: "a=b=c" is the name "a" with the value "b=c".
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) return {std::string(item), {}};
  return {std::string(TrimSpaces(item.substr(0, equals))),
          std::string(TrimSpaces(item.substr(equals + 1)))};
}

// Calls `take` with each ";"-separated item of `text`, in order.
template <typename Take>
void ForEachItem(std::string_view text, Take take) {
  while (true) {
    const std::size_t semicolon = text.find(';');
    take(text.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return;
    text.remove_prefix(semicolon + 1);
  }
}

}  // namespace

std::vector<SentCookie> SentCookies(std::string_view cookie_line) {
  std::vector<SentCookie> cookies;
  ForEachItem(cookie_line, [&](std::string_view item) {
    // Drops the empty item after a closing ";", as in "a=1;", while "=1" still counts, with an
    // empty name.
    if (TrimSpaces(item).empty()) return;
    auto [name, value] = SplitItem(item);
    cookies.push_back({std::move(name), std::move(value)});
  });
  return cookies;
}

SetCookie ParseSetCookie(std::string_view set_cookie) {
  SetCookie cookie;
  bool first = true;
  ForEachItem(set_cookie, [&](std::string_view item) {
    auto [name, value] = SplitItem(item);
    // Position alone decides, even for an empty item: "; Path=/" gives an empty name and the path
    // "/".
    if (first) {
      first = false;
      cookie.name = std::move(name);
      cookie.value = std::move(value);
      return;
    }
    const std::string key = AsciiLower(name);
    if (key == "path") {
      // A bare "Path" stores an empty string, which stays distinct from no Path at all.
      cookie.path = value;
    } else if (key == "domain") {
      cookie.domain = value;
    } else if (key == "expires") {
      cookie.expires = ParseHttpDate(value);
    } else if (key == "samesite") {
      cookie.same_site = value;
    } else if (key == "httponly") {
      cookie.http_only = true;
    } else if (key == "secure") {
      cookie.secure = true;
    }
  });
  return cookie;
}

}  // namespace vkprobe::http
