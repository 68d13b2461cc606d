#include "http/cookie_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;

const std::chrono::sys_seconds kNow = std::chrono::sys_days(2024y / 3 / 1) + 12h;

struct Stored {
  const char* host;
  const char* set_cookie;
};

struct StoreCase {
  const char* name;
  std::vector<Stored> answers;
  const char* request_host;
  const char* request_path;
  std::optional<std::string> line;
};

TEST(CookieStoreTest, StoresAndSelectsByTheRules) {
  const StoreCase cases[] = {
      {"a cookie goes back to its host",
       {{"vk.com", "remixsid=abc; path=/"}},
       "vk.com",
       "/",
       "remixsid=abc"},
      {"attribute names ignore case, values lose spaces",
       {{"vk.com", " a = 1 ; Path = / ; DOMAIN=VK.com"}},
       "Vk.Com",
       "/",
       "a=1"},
      {"a domain's subdomains match",
       {{"vk.com", "a=1; domain=vk.com"}},
       "login.vk.com",
       "/",
       "a=1"},
      {"without a domain, only the host itself",
       {{"login.vk.com", "a=1"}, {"login.vk.com", "b=2; domain="}},
       "x.login.vk.com",
       "/",
       std::nullopt},
      {"a public suffix is dropped",
       {{"vk.example.com", "a=1; domain=com"}, {"vk.example.co.uk", "b=2; domain=.co.uk"}},
       "evil.com",
       "/",
       std::nullopt},
      {"a public suffix that is the host itself is kept for it",
       {{"co.uk", "a=1; domain=co.uk"}},
       "co.uk",
       "/",
       "a=1"},
      {"a domain above the host that is no public suffix is kept",
       {{"a.vk.example.co.uk", "a=1; domain=example.co.uk"}},
       "b.example.co.uk",
       "/",
       "a=1"},
      {"only a dotted quad is an address",
       {{"127.1", "a=1; domain=1"}, {"127.1", "b=2"}},
       "127.1",
       "/",
       "b=2"},
      {"a host merely containing the domain does not",
       {{"vk.com", "a=1"}},
       "vk.com.example.net",
       "/",
       std::nullopt},
      {"nor one ending in its text without a dot",
       {{"vk.com", "a=1"}},
       "myvk.com",
       "/",
       std::nullopt},
      {"a domain the host does not match is dropped",
       {{"evilvk.com", "a=1; domain=vk.com"}},
       "vk.com",
       "/",
       std::nullopt},
      {"a parent domain is stored",
       {{"login.vk.com", "a=1; domain=.vk.com"}},
       "api.vk.com",
       "/",
       "a=1"},
      {"a dot and exactly the host is stored",
       {{"vk.com", "a=1; domain=.vk.com"}},
       "vk.com",
       "/",
       "a=1"},
      {"a dotted host matches only itself",
       {{"127.0.0.1", "a=1"}, {"127.0.0.1", "b=2; domain=0.0.1"}},
       "127.0.0.1",
       "/",
       "a=1"},
      {"an empty value is stored but not sent",
       {{"vk.com", "a=1"}, {"vk.com", "a="}},
       "vk.com",
       "/",
       std::nullopt},
      {"a secure cookie is never sent",
       {{"vk.com", "a=1; Secure"}, {"vk.com", "b=2"}},
       "vk.com",
       "/",
       "b=2"},
      {"the same name in any case overwrites in place",
       {{"vk.com", "a=1"}, {"vk.com", "b=2"}, {"vk.com", "A=3"}},
       "vk.com",
       "/",
       "A=3; b=2"},
      {"the newest domain comes first",
       {{"login.vk.com", "b=2"}, {"vk.com", "a=1; domain=vk.com"}, {"login.vk.com", "c=3"}},
       "login.vk.com",
       "/",
       "a=1; b=2; c=3"},
      {"the path must prefix the directory",
       {{"vk.com", "a=1; path=/api/"}, {"vk.com", "b=2; path=\"/\""}},
       "vk.com",
       "/",
       "b=2"},
      {"a path matches on a slash",
       {{"vk.com", "a=1; path=/api"}, {"vk.com", "b=2; path=/api/"}, {"vk.com", "c=3; path=/ap"}},
       "vk.com",
       "/api/",
       "a=1; b=2"},
      {"a path is no prefix of a longer name",
       {{"vk.com", "a=1; path=/api"}},
       "vk.com",
       "/apix/",
       std::nullopt},
      {"a quoted path counts without its quotes",
       {{"vk.com", "a=1; path=\"/api/\""}},
       "vk.com",
       "/api/v1/",
       "a=1"},
      {"an expiry in the past removes the cookie",
       {{"vk.com", "a=1"},
        {"vk.com", "a=2; expires=Thu, 01 Jan 1970 00:00:01 GMT"},
        {"vk.com", "c=3; max-age=-1"}},
       "vk.com",
       "/",
       std::nullopt},
      {"a max-age of zero deletes at once",
       {{"vk.com", "a=1"}, {"vk.com", "a=2; max-age=0"}},
       "vk.com",
       "/",
       std::nullopt},
      {"an expiry ahead keeps it",
       {{"vk.com", "a=1; expires=Fri, 01 Mar 2024 12:00:00 GMT"},
        {"vk.com", "b=2; max-age=60"},
        {"vk.com", "c=3; max-age=99999999999999999999"}},
       "vk.com",
       "/",
       "a=1; b=2; c=3"},
      {"expires wins over max-age",
       {{"vk.com", "a=1; max-age=60; expires=Sun, 06 Nov 1994 08:49:37 GMT"}},
       "vk.com",
       "/",
       std::nullopt},
      {"a control byte in a name or value drops the cookie",
       {{"vk.com", "a=1\x01x"}, {"vk.com", "b\x7F=2"}, {"vk.com", "c=3"}},
       "vk.com",
       "/",
       "c=3"},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    CookieStore store;
    for (const Stored& answer : c.answers) store.Store(answer.set_cookie, answer.host, kNow);
    EXPECT_EQ(store.Select(c.request_host, c.request_path, kNow), c.line);
  }
}

TEST(CookieStoreTest, ABoundedStoreMakesRoomByLeastRecentUse) {
  CookieStore store;
  for (int i = 0; i < 50; ++i) store.Store("c" + std::to_string(i) + "=1", "vk.com", kNow);
  store.Store("keep=1; path=/k/", "vk.com", kNow);  // the 51st pushes out c0
  EXPECT_EQ(store.Select("vk.com", "/k/", kNow).value().find("c0="), std::string::npos);
  // c1 and keep were just used; c2 has waited longest.
  store.Store("c1=2", "vk.com", kNow);
  store.Store("new=1", "vk.com", kNow);
  const std::string line = store.Select("vk.com", "/k/", kNow).value();
  EXPECT_TRUE(line.starts_with("c1=2; c3=1; ")) << line;
  EXPECT_TRUE(line.ends_with("; c49=1; keep=1; new=1")) << line;
  EXPECT_EQ(store.Count(), CookieStore::kMaxPerDomain);

  for (int d = 0; d < 100; ++d) {
    for (int i = 0; i < 50; ++i) {
      store.Store("c" + std::to_string(i) + "=1", "d" + std::to_string(d) + ".example.com", kNow);
    }
  }
  EXPECT_EQ(store.Count(), CookieStore::kMaxCookies);
  EXPECT_EQ(store.Select("vk.com", "/k/", kNow), std::nullopt);
  EXPECT_EQ(store.Select("d39.example.com", "/", kNow), std::nullopt);
  EXPECT_TRUE(store.Select("d40.example.com", "/", kNow).has_value());
}

TEST(CookieStoreTest, SizesOfACookieAndOfTheLine) {
  CookieStore store;
  const std::string value(4096 - 2, 'v');
  store.Store("a=" + value, "vk.com", kNow);
  store.Store("b=" + value + "x", "vk.com", kNow);  // 4097 bytes
  store.Store("c=" + value, "vk.com", kNow);
  store.Store("d=1", "vk.com", kNow);
  // a and c are 4096 bytes each: with "; " between them the line would pass 8190 bytes, so it
  // ends after a, on a whole cookie, and what follows is left out.
  EXPECT_EQ(store.Select("vk.com", "/", kNow), "a=" + value);

  // Four domains of 50 cookies each match this host; the line takes the first 150.
  CookieStore many;
  const std::string host = "a.b.c.vk.com";
  for (const char* domain : {"vk.com", "c.vk.com", "b.c.vk.com", "a.b.c.vk.com"}) {
    for (int i = 0; i < 50; ++i) {
      many.Store(domain[0] + std::to_string(i) + "=1; domain=" + domain, host, kNow);
    }
  }
  const std::string line = many.Select(host, "/", kNow).value();
  EXPECT_EQ(std::count(line.begin(), line.end(), '='), 150);
  EXPECT_TRUE(line.starts_with("a0=1; a1=1; ")) << line;
  EXPECT_TRUE(line.ends_with("; c48=1; c49=1")) << line;
}

TEST(CookieStoreTest, ACookieExpiresWhileStored) {
  CookieStore store;
  store.Store("a=1; max-age=60", "vk.com", kNow);
  EXPECT_EQ(store.Select("vk.com", "/", kNow + 60s), "a=1");
  EXPECT_EQ(store.Select("vk.com", "/", kNow + 61s), std::nullopt);
  EXPECT_EQ(store.Select("vk.com", "/", kNow), std::nullopt);
}

}  // namespace
}  // namespace vkprobe::http
