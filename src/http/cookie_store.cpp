#include "http/cookie_store.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <algorithm>

#include "http/ascii.h"
#include "http/cookie_fields.h"
#include "text/bytes.h"

namespace vkprobe::http {

namespace {

bool IsDottedIpv4(const std::string& host) {
  in_addr address;
  return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// The newest of the list built into libpsl and the one the publicsuffix package installs;
// nullptr when there is none at all.
const psl_ctx_t* PublicSuffixes() {
  static const psl_ctx_t* const list = psl_latest(nullptr);
  return list;
}

// Whether `host` may set a cookie for `domain`, both in lower case: the host itself, or a
// domain above it at a "." that is no public suffix. Without a list only the host itself.
bool MaySetFor(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  const psl_ctx_t* list = PublicSuffixes();
  return list && psl_is_cookie_domain_acceptable(list, host.c_str(), domain.c_str()) == 1;
}

// RFC 6265 §5.1.4: the cookie's path is the request path, or a prefix of it that ends at a
// "/" of either.
bool PathMatches(std::string_view request_path, std::string_view cookie_path) {
  if (!request_path.starts_with(cookie_path)) return false;
  return request_path.size() == cookie_path.size() || cookie_path.ends_with('/') ||
         request_path[cookie_path.size()] == '/';
}

}  // namespace

std::optional<CookieStore::Cookie> CookieStore::Parse(std::string_view set_cookie,
                                                      std::string_view host,
                                                      std::chrono::sys_seconds now) {
  if (set_cookie.size() > kMaxCookieBytes) return std::nullopt;
  const SetCookie parsed = ParseSetCookie(set_cookie);
  // A control byte would end up raw inside the request's Cookie line.
  if (text::HasControlByte(parsed.name) || text::HasControlByte(parsed.value)) return std::nullopt;

  const std::string host_key = AsciiLower(host);
  Cookie cookie;
  cookie.name = parsed.name;
  cookie.value = parsed.value;
  cookie.path = parsed.path.value_or("/");
  cookie.secure = parsed.secure;
  const std::optional<std::string>& domain = parsed.domain;
  if (parsed.expires) {
    cookie.expiry = parsed.expires;
  } else if (parsed.max_age) {
    // A max-age of zero or less deletes the cookie at once, also within the same second.
    cookie.expiry = *parsed.max_age > std::chrono::seconds::zero() ? now + *parsed.max_age
                                                                   : now - std::chrono::seconds(1);
  }
  cookie.host_only = !domain;
  cookie.domain = domain ? *domain : host_key;
  if (!cookie.host_only &&
      (IsDottedIpv4(host_key) ? cookie.domain != host_key : !MaySetFor(host_key, cookie.domain))) {
    return std::nullopt;
  }
  return cookie;
}

void CookieStore::File(Cookie cookie) {
  auto filed = domains_.find(cookie.domain);
  if (filed != domains_.end()) {
    std::vector<Held>& held = filed->second.cookies;
    auto same = std::find_if(held.begin(), held.end(),
                             [&](Held c) { return EqualsIgnoreCase(c->name, cookie.name); });
    if (same != held.end()) {
      **same = std::move(cookie);
      Touch(*same);
      return;
    }
    if (held.size() == kMaxPerDomain) {
      Remove(*std::min_element(held.begin(), held.end(),
                               [](Held a, Held b) { return a->used < b->used; }));
    }
  }
  if (by_use_.size() == kMaxCookies) Remove(by_use_.begin());

  if (!domains_.contains(cookie.domain) && domains_.size() == kMaxDomains) {
    // There is one without cookies: room was made above, and each of the others holds one.
    domains_.erase(domains_.find(*emptied_.front()));
    emptied_.pop_front();
  }
  auto [entry, added] = domains_.try_emplace(cookie.domain);
  if (added) {
    entry->second.first_stored = next_domain_++;
  } else if (entry->second.cookies.empty()) {
    emptied_.erase(entry->second.emptied);
  }
  by_use_.push_back(std::move(cookie));
  const Held stored = std::prev(by_use_.end());
  stored->used = next_use_++;
  entry->second.cookies.push_back(stored);
}

void CookieStore::DropExpired(std::chrono::sys_seconds now) {
  for (auto cookie = by_use_.begin(); cookie != by_use_.end();) {
    auto next = std::next(cookie);
    if (cookie->expiry && *cookie->expiry < now) Remove(cookie);
    cookie = next;
  }
}

std::vector<const CookieStore::Domain*> CookieStore::DomainsOf(const std::string& host_key) const {
  const bool address = IsDottedIpv4(host_key);
  std::vector<const Domain*> matching;
  for (std::string_view candidate = host_key;;) {
    auto found = domains_.find(std::string(candidate));
    if (found != domains_.end()) matching.push_back(&found->second);
    const std::size_t dot = candidate.find('.');
    if (address || dot == std::string_view::npos) break;
    candidate.remove_prefix(dot + 1);
  }
  std::sort(matching.begin(), matching.end(),
            [](const Domain* a, const Domain* b) { return a->first_stored > b->first_stored; });
  return matching;
}

std::optional<std::string> CookieStore::Select(std::string_view host, std::string_view path,
                                               std::chrono::sys_seconds now) {
  DropExpired(now);
  const std::string host_key = AsciiLower(host);
  const std::vector<const Domain*> matching = DomainsOf(host_key);
  std::string line;
  std::vector<Held> sent;
  auto send = [&](Held cookie) {
    const std::size_t length =
        (line.empty() ? 0 : 2) + cookie->name.size() + 1 + cookie->value.size();
    if (sent.size() == kMaxSentCookies || line.size() + length > kMaxCookieLine) return false;
    if (!line.empty()) line += "; ";
    line.append(cookie->name).append("=").append(cookie->value);
    sent.push_back(cookie);
    return true;
  };
  [&] {
    for (const Domain* domain : matching) {
      for (Held cookie : domain->cookies) {
        if (cookie->secure || cookie->value.empty() || !PathMatches(path, cookie->path) ||
            (cookie->host_only && cookie->domain != host_key)) {
          continue;
        }
        // The line ends with the first cookie that does not fit.
        if (!send(cookie)) return;
      }
    }
  }();
  for (Held cookie : sent) Touch(cookie);
  if (line.empty()) return std::nullopt;
  return line;
}

void CookieStore::Touch(Held cookie) {
  cookie->used = next_use_++;
  by_use_.splice(by_use_.end(), by_use_, cookie);
}

void CookieStore::Remove(Held cookie) {
  auto domain = domains_.find(cookie->domain);
  std::erase(domain->second.cookies, cookie);
  // The domain keeps its place in the order for the next cookie it gets.
  if (domain->second.cookies.empty()) {
    domain->second.emptied = emptied_.insert(emptied_.end(), &domain->first);
  }
  by_use_.erase(cookie);
}

}  // namespace vkprobe::http
