// The client's cookie store: files the cookies that answers set and yields the Cookie line
// for a request.
//
// Cookies are keyed by domain and name (both ignoring case); a cookie of the same key
// overwrites the stored one in place. A cookie without a Domain attribute is host-only and
// goes back to exactly its host; one with a Domain goes to that domain and the hosts below it,
// and is dropped when the domain is a public suffix (libpsl, with the list of the publicsuffix
// package) other than the answering host itself. A dotted-quad host matches only itself. Paths
// match on a "/" boundary. The store is bounded as browsers bound theirs, and both storing and
// selecting take time linear in the cookies involved. Memory only, for the client's life.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vkprobe::http {

class CookieStore {
 public:
  // Bounds of RFC 6265 §6.1 as the major browsers apply them; the cookie used least recently
  // makes room.
  static constexpr std::size_t kMaxPerDomain = 50;
  static constexpr std::size_t kMaxCookies = 3000;
  // Name, value and attributes: the whole Set-Cookie value. Longer ones are dropped.
  static constexpr std::size_t kMaxCookieBytes = 4096;
  // What one Cookie line carries at most, as curl caps it; it ends on a whole cookie.
  static constexpr std::size_t kMaxSentCookies = 150;
  static constexpr std::size_t kMaxCookieLine = 8190;
  // Domains whose place in the order is kept, those whose cookies are all gone included; the
  // domain that lost its last cookie longest ago is forgotten first.
  static constexpr std::size_t kMaxDomains = kMaxCookies;

  // A cookie as the store keeps it.
  struct Cookie {
    std::string name;
    std::string value;
    std::string path = "/";
    std::optional<std::chrono::sys_seconds> expiry;
    bool secure = false;
    bool host_only = false;
    std::string domain;      // the key of its domain: the Domain attribute, else the host's
    std::uint64_t used = 0;  // set when filed, and on each use
  };

  // Files the cookie of one Set-Cookie (or Set-Cookie2) value from an answer of `host`.
  void Store(std::string_view set_cookie, std::string_view host, std::chrono::sys_seconds now) {
    if (std::optional<Cookie> cookie = Parse(set_cookie, host, now)) File(std::move(*cookie));
  }

  // The cookie that one Set-Cookie value from an answer of `host` sets; its Expires, else its
  // Max-Age, gives the expiry (a Max-Age of zero or less one second before `now`). Nothing
  // when the value is longer than kMaxCookieBytes, its name or value holds a control byte,
  // or its Domain is one that `host` may not set.
  static std::optional<Cookie> Parse(std::string_view set_cookie, std::string_view host,
                                     std::chrono::sys_seconds now);

  // Drops the expired cookies, then gives the Cookie line value for a request to `host` whose
  // directory path is `path`: "name=value" joined by "; ", the cookies of the domain first
  // stored last coming first (a domain keeps its place when its cookies are gone), each
  // domain's in storage order; nothing when no cookie qualifies. Secure cookies and empty
  // values are never sent.
  std::optional<std::string> Select(std::string_view host, std::string_view path,
                                    std::chrono::sys_seconds now);

  // The cookies held, expired ones not yet dropped included.
  std::size_t Count() const { return by_use_.size(); }

 private:
  using Held = std::list<Cookie>::iterator;
  struct Domain {
    std::uint64_t first_stored = 0;
    std::vector<Held> cookies;                        // in storage order
    std::list<const std::string*>::iterator emptied;  // in emptied_ while it has no cookie
  };

  // Overwrites the stored cookie of the same key, else adds `cookie` as the newest, making
  // room within the bounds first.
  void File(Cookie cookie);
  void DropExpired(std::chrono::sys_seconds now);
  // The domains stored that a host (in lower case) matches: itself and, for a name, each
  // domain above it; the one first stored last comes first.
  std::vector<const Domain*> DomainsOf(const std::string& host_key) const;
  void Touch(Held cookie);
  void Remove(Held cookie);

  std::list<Cookie> by_use_;  // least recently used first
  std::unordered_map<std::string, Domain> domains_;
  // The keys of the domains without cookies, longest without first; a map's keys stay put.
  std::list<const std::string*> emptied_;
  std::uint64_t next_domain_ = 0;
  std::uint64_t next_use_ = 0;
};

}  // namespace vkprobe::http
