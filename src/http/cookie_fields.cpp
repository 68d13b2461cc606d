#include "http/cookie_fields.h"

#include "http/ascii.h"
#include "http/http_date.h"
#include "protocol_names.h"
#include "text/number.h"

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

// Only the whole item is trimmed, so "a = b" is the name "a " with the value " b".
std::pair<std::string_view, std::string_view> SplitAtEquals(std::string_view item) {
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) return {item, {}};
  return {item.substr(0, equals), item.substr(equals + 1)};
}

// Far enough for any real max-age, near enough that adding it to the clock cannot overflow.
constexpr std::uint64_t kMaxAgeLimit = std::uint64_t{1} << 40;

// Seconds as a signed decimal number, held within kMaxAgeLimit; nothing when it is no number.
std::optional<std::chrono::seconds> MaxAge(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::uint64_t seconds = 0;
  const text::NumberRead read = text::ReadDecimal(text, seconds, kMaxAgeLimit);
  if (read == text::NumberRead::kNoDigits || !text.empty()) return std::nullopt;
  if (read == text::NumberRead::kTooLarge) seconds = kMaxAgeLimit;
  const auto signed_seconds = static_cast<std::int64_t>(seconds);
  return std::chrono::seconds(negative ? -signed_seconds : signed_seconds);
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
    auto [name, value] = SplitAtEquals(TrimSpaces(item));
    if (first) {
      first = false;
      cookie.name = name;
      cookie.value = value;
      return;
    }
    const std::string key = AsciiLower(name);
    if (key == "path") {
      if (value.starts_with('"')) value.remove_prefix(1);
      if (value.ends_with('"')) value.remove_suffix(1);
      cookie.path = value.empty() ? "/" : std::string(value);
    } else if (key == "domain") {
      if (value.starts_with('.')) value.remove_prefix(1);
      cookie.domain = value.empty() ? std::nullopt : std::optional(AsciiLower(value));
    } else if (key == "expires") {
      cookie.expires = ParseHttpDate(value);
    } else if (key == "max-age") {
      cookie.max_age = MaxAge(value);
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

bool IsSetCookieHeader(std::string_view name) {
  return EqualsIgnoreCase(name, protocol::kSetCookieHeader) ||
         EqualsIgnoreCase(name, protocol::kSetCookie2Header);
}

}  // namespace vkprobe::http
