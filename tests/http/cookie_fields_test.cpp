/*
 * Checks how cookie headers are taken apart: a request's cookie line into names and values, a
 * Set-Cookie value into its cookie and attributes, and a header name into whether it sets cookies.
 * The third test also files each value in a CookieStore and compares the line it sends with the
 * parsed fields, so a change to the rules of one side alone fails here.
 */
#include "http/cookie_fields.h"

#include "http/cookie_store.h"

#include <gtest/gtest.h>

namespace vkprobe::http {
namespace {

using namespace std::chrono;

// Name and value both lose the spaces around them, and only the first equals sign splits: "b=2=3"
// gives b and "2=3". The blank item between two semicolons gives no cookie, while flag gives one
// with an empty value.
TEST(CookieFieldsTest, ACookieLineSplitsIntoItsCookiesInOrder) {
  const struct {
    const char* line;
    std::vector<std::pair<std::string, std::string>> cookies;
  } cases[] = {
      {"remixchk=5;remixlang=0;remixsid=abc",
       {{"remixchk", "5"}, {"remixlang", "0"}, {"remixsid", "abc"}}},
      {" a = 1 ;  b=2=3; ;flag", {{"a", "1"}, {"b", "2=3"}, {"flag", ""}}},
      {"remixsid=", {{"remixsid", ""}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::pair<std::string, std::string>> cookies;
    for (const SentCookie& cookie : SentCookies(c.line))
      cookies.emplace_back(cookie.name, cookie.value);
    EXPECT_EQ(cookies, c.cookies);
  }
}

TEST(CookieFieldsTest, ASetCookieValueGivesItsCookieAndAttributes) {
  const SetCookie full = ParseSetCookie(
      "remixsid=v=1; Path=/a; DOMAIN=.vk.com; expires=Tue, 22 Dec 2026 11:00:00 GMT; "
      "secure; HttpOnly; SameSite=Strict; Max-Age=5; Other=x");
  EXPECT_EQ(full.name, "remixsid");
  EXPECT_EQ(full.value, "v=1");
  EXPECT_EQ(full.path, "/a");
  EXPECT_EQ(full.domain, "vk.com");
  EXPECT_EQ(full.max_age, seconds(5));
  EXPECT_EQ(full.expires, sys_days{2026y / 12 / 22} + 11h);
  EXPECT_EQ(full.same_site, "Strict");
  EXPECT_TRUE(full.http_only);
  EXPECT_TRUE(full.secure);

  // Unlike in SentCookies, the spaces beside the equals sign stay. An attribute with an unusable
  // value, here "soon", "1s" or a lone dot, leaves its field empty without spoiling the cookie.
  const SetCookie bare = ParseSetCookie("  lang = 0 ; expires=soon; max-age=1s; domain=.");
  EXPECT_EQ(bare.name, "lang ");
  EXPECT_EQ(bare.value, " 0");
  EXPECT_FALSE(bare.path || bare.domain || bare.expires || bare.max_age || bare.same_site);
  EXPECT_FALSE(bare.http_only || bare.secure);
}

// The store files what this parser reads: the inspector and the HAR show what goes out again.
TEST(CookieFieldsTest, TheStoreSendsWhatTheParserReads) {
  const struct {
    const char* set_cookie;
    const char* request_path;  // the directory of a request that gets the cookie
    const char* line;
  } cases[] = {
      {"a = b", "/", "a = b"},
      {"c=d; path=\"/x/\"", "/x/", "c=d"},
      {"e=f; path=\"\"", "/", "e=f"},
      {"g=h; Path = /y", "/", "g=h"},  // "Path " is no attribute of the store's either
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set_cookie);
    const SetCookie parsed = ParseSetCookie(c.set_cookie);
    CookieStore store;
    const sys_seconds now = sys_days{2026y / 1 / 1};
    store.Store(c.set_cookie, "vk.example", now);
    EXPECT_EQ(store.Select("vk.example", c.request_path, now), c.line);
    EXPECT_EQ(parsed.name + "=" + parsed.value, c.line);
    // Only a cookie for the whole host may reach /other/: path="/x/" must yield no line there, and
    // "Path = /y" must still yield one.
    EXPECT_EQ(store.Select("vk.example", "/other/", now).has_value(),
              parsed.path.value_or("/") == "/");
  }
}

// Both names, in any case; nothing that merely starts like them.
TEST(CookieFieldsTest, SetCookieAndSetCookie2NameTheHeadersThatSetCookies) {
  for (const char* name : {"Set-Cookie", "set-cookie", "SET-COOKIE2", "Set-cookie2"}) {
    EXPECT_TRUE(IsSetCookieHeader(name)) << name;
  }
  for (const char* name :
       {"Cookie", "Set-Cookie3", "Set-Cookie ", "Set-Cooki", "", "X-Set-Cookie"}) {
    EXPECT_FALSE(IsSetCookieHeader(name)) << name;
  }
}

}  // namespace
}  // namespace vkprobe::http
