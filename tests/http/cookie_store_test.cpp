#include "http/cookie_store.h"

#include <gtest/gtest.h>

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
      {"the host's subdomains match", {{"vk.com", "a=1"}}, "login.vk.com", "/", "a=1"},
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
       {{"login.vk.com", "b=2"}, {"vk.com", "a=1"}, {"login.vk.com", "c=3"}},
       "login.vk.com",
       "/",
       "a=1; b=2; c=3"},
      {"the path must prefix the directory",
       {{"vk.com", "a=1; path=/api/"}, {"vk.com", "b=2; path=\"/\""}},
       "vk.com",
       "/",
       "b=2"},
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

TEST(CookieStoreTest, ACookieExpiresWhileStored) {
  CookieStore store;
  store.Store("a=1; max-age=60", "vk.com", kNow);
  EXPECT_EQ(store.Select("vk.com", "/", kNow + 60s), "a=1");
  EXPECT_EQ(store.Select("vk.com", "/", kNow + 61s), std::nullopt);
  EXPECT_EQ(store.Select("vk.com", "/", kNow), std::nullopt);
}

}  // namespace
}  // namespace vkprobe::http
