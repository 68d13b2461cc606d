#include "http/cookie_store.h"

#include <arpa/inet.h>

#include <algorithm>

#include "http/ascii.h"
#include "http/http_date.h"
#include "text/number.h"

namespace vkprobe::http {

namespace {

// Far enough for any real max-age, near enough that adding it to the clock cannot overflow.
constexpr std::uint64_t kMaxAgeLimit = std::uint64_t{1} << 40;

bool IsDottedIpv4(std::string_view host) {
  in_addr address;
  return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (IsDottedIpv4(host)) return host == domain;
  if (EqualsIgnoreCase(host, domain)) return true;
  return host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.' &&
         EqualsIgnoreCase(host.substr(host.size() - domain.size()), domain);
}

// A control byte would end up raw inside the request's Cookie line.
bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  });
}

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

std::pair<std::string_view, std::string_view> SplitAtEquals(std::string_view item) {
  std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) return {item, {}};
  return {TrimSpaces(item.substr(0, equals)), TrimSpaces(item.substr(equals + 1))};
}

}  // namespace

void CookieStore::Store(std::string_view set_cookie, std::string_view host,
                        std::chrono::sys_seconds now) {
  std::size_t semicolon = set_cookie.find(';');
  auto [name, value] = SplitAtEquals(TrimSpaces(set_cookie.substr(0, semicolon)));
  if (HasControlByte(name) || HasControlByte(value)) return;

  Cookie cookie{std::string(name), std::string(value), "/", std::nullopt, false};
  std::string_view domain = host;
  std::optional<std::chrono::sys_seconds> expires;
  std::optional<std::chrono::seconds> max_age;
  while (semicolon != std::string_view::npos) {
    set_cookie.remove_prefix(semicolon + 1);
    semicolon = set_cookie.find(';');
    auto [attribute, text] = SplitAtEquals(TrimSpaces(set_cookie.substr(0, semicolon)));
    std::string key = AsciiLower(attribute);
    if (key == "path") {
      if (text.starts_with('"')) text.remove_prefix(1);
      if (text.ends_with('"')) text.remove_suffix(1);
      cookie.path = text.empty() ? "/" : std::string(text);
    } else if (key == "domain") {
      if (text.starts_with('.')) text.remove_prefix(1);
      domain = text.empty() ? host : text;
    } else if (key == "expires") {
      expires = ParseHttpDate(text);
    } else if (key == "max-age") {
      max_age = MaxAge(text);
    } else if (key == "secure") {
      cookie.secure = true;
    }
  }
  if (expires) {
    cookie.expiry = expires;
  } else if (max_age) {
    // A max-age of zero or less deletes the cookie at once, also within the same second.
    cookie.expiry =
        *max_age > std::chrono::seconds::zero() ? now + *max_age : now - std::chrono::seconds(1);
  }
  if (!DomainMatches(host, domain)) return;

  auto filed = std::find_if(domains_.begin(), domains_.end(),
                            [&](const Domain& d) { return EqualsIgnoreCase(d.name, domain); });
  if (filed == domains_.end()) filed = domains_.insert(domains_.end(), {std::string(domain), {}});
  auto same = std::find_if(filed->cookies.begin(), filed->cookies.end(),
                           [&](const Cookie& c) { return EqualsIgnoreCase(c.name, cookie.name); });
  if (same == filed->cookies.end()) {
    filed->cookies.push_back(std::move(cookie));
  } else {
    *same = std::move(cookie);
  }
}

std::optional<std::string> CookieStore::Select(std::string_view host, std::string_view path,
                                               std::chrono::sys_seconds now) {
  std::string line;
  for (auto domain = domains_.rbegin(); domain != domains_.rend(); ++domain) {
    std::erase_if(domain->cookies, [now](const Cookie& c) { return c.expiry && *c.expiry < now; });
    if (!DomainMatches(host, domain->name)) continue;
    for (const Cookie& cookie : domain->cookies) {
      if (cookie.secure || cookie.value.empty() || !path.starts_with(cookie.path)) continue;
      if (!line.empty()) line += "; ";
      line += cookie.name + "=" + cookie.value;
    }
  }
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace vkprobe::http
