/*
 * Drives a CookieStore the way a client does: Set-Cookie values go in under a host and a time, and
 * Select gives the cookie line for a request's host and directory. Tables cover what is matched,
 * replaced or dropped, and the later tests cover the order of domains, the bounds on counts and
 * sizes, expiry, and the parse step alone. The time is an argument of each Store, Select and Parse
 * call, so no result depends on the system clock. Select also changes the store, since an expired
 * cookie it meets is gone afterwards, and several tests call it just for that.
 */
#include "http/cookie_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;

// One case depends on this exact second: its Expires date equals kNow and the cookie must still be
// sent, because a cookie expires only after its last second. If kNow moves, that date must move
// with it.
const std::chrono::sys_seconds kNow = std::chrono::sys_days(2024y / 3 / 1) + 12h;

// One Set-Cookie value and the host that answered with it. Store takes the two in the opposite
// order.
struct Stored {
  const char* host;
  const char* set_cookie;
};

// The answers are stored in order, then one request is made. request_path is the request's
// directory, so it ends in a slash, and a line of nullopt means that there is no cookie line at
// all, not an empty one.
struct StoreCase {
  const char* name;
  std::vector<Stored> answers;
  const char* request_host;
  const char* request_path;
  std::optional<std::string> line;
};

// Two orders meet in the expected lines. Domains go newest first by when they were first filed, so
// in "b=2" for login.vk.com, "a=1" for vk.com, "c=3" for login.vk.com, the later c does not move
// its domain and the line is "a=1; b=2; c=3". Within a domain cookies keep the order of their
// first storing, so A=3 takes both the place and the name of a=1.
TEST(CookieStoreTest, StoresAndSelectsByTheRules) {
  // A replacement counts even when it cannot be sent: an empty value or a past expiry hides the
  // older a=1 as well. A max-age too large for 64 bits keeps its cookie instead of wrapping into
  // the past. Paths match by whole segments, so for /api/ both /api and /api/ match, but /ap does
  // not.
  const StoreCase cases[] = {
      {"a cookie goes back to its host",
       {{"vk.com", "remixsid=abc; path=/"}},
       "vk.com",
       "/",
       "remixsid=abc"},
      {"attribute names ignore case",
       {{"vk.com", " a=1 ; Path=/ ; DOMAIN=VK.com"}},
       "Vk.Com",
       "/",
       "a=1"},
      {"only whole items lose their spaces, so a spaced attribute name is none",
       {{"vk.com", " a = b ; path = /api/ "}, {"vk.com", "c=1;  secure  "}},
       "vk.com",
       "/",
       "a = b"},
      {"a tab is no space: it stays, and the cookie is dropped",
       {{"vk.com", "a=1\t"}, {"vk.com", "\tb=2"}, {"vk.com", "c=3\t; path=/"}, {"vk.com", "d=4"}},
       "vk.com",
       "/",
       "d=4"},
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
    // A fresh store for each case, since the place of a domain and the cookies of earlier cases
    // would otherwise show in the next line.
    CookieStore store;
    for (const Stored& answer : c.answers) store.Store(answer.set_cookie, answer.host, kNow);
    EXPECT_EQ(store.Select(c.request_host, c.request_path, kNow), c.line);
  }
}

// The steps of one exchange, each answer's cookies then the next request's line.
struct Step {
  std::vector<const char*> set_cookies;
  std::optional<std::string> line;
};

// The first step files 0.1 before the host's own domain, so the newer host comes first: "h=2;
// p=1". After p has gone and come back the line is "h=2; p=5". Had 0.1 lost its place, it would
// return as the newest domain and give "p=5; h=2".
TEST(CookieStoreTest, ADomainKeepsItsPlaceAfterItsLastCookieWent) {
  // The host 127.0.1 is a name, and 0.1 the domain above it.
  const Step steps[] = {
      {{"p=1; domain=0.1", "h=2"}, "h=2; p=1"},
      {{"p=1; max-age=0; domain=0.1"}, "h=2"},
      {{"p=5; domain=0.1"}, "h=2; p=5"},
  };
  // One store lives through all the steps, because the place kept from one step to the next is
  // what is tested.
  CookieStore store;
  for (const Step& step : steps) {
    for (const char* set_cookie : step.set_cookies) store.Store(set_cookie, "127.0.1", kNow);
    EXPECT_EQ(store.Select("127.0.1", "/", kNow), step.line);
  }
}

TEST(CookieStoreTest, OnlyTheDomainBoundForgetsThePlaceOfAnEmptyDomain) {
  // After 0.1 loses its cookie, other domains come and lose theirs; the place of 0.1 is
  // forgotten only when the kept domains would pass the bound.
  for (const std::size_t others : {CookieStore::kMaxDomains - 2, CookieStore::kMaxDomains - 1}) {
    // Two domains exist already, 0.1 and 127.0.1. With kMaxDomains - 2 others the total is exactly
    // the bound and nothing is forgotten; with one more, the last of them would pass it, and 0.1,
    // empty the longest, gives up its place.
    SCOPED_TRACE(others);
    CookieStore store;
    store.Store("p=1; domain=0.1", "127.0.1", kNow);
    store.Store("h=2", "127.0.1", kNow);
    // The deletion must repeat domain=0.1: without it the cookie would be filed under the host
    // 127.0.1, and the p of 0.1 would stay.
    store.Store("p=1; max-age=0; domain=0.1", "127.0.1", kNow);
    ASSERT_EQ(store.Select("127.0.1", "/", kNow), "h=2");
    for (std::size_t i = 0; i < others; ++i) {
      const std::string host = "e" + std::to_string(i) + ".example.com";
      store.Store("x=1; max-age=0", host, kNow);
      // The line is not needed here. The call drops the expired cookie, which leaves a domain that
      // holds a place but no cookie.
      store.Select(host, "/", kNow);
    }
    store.Store("p=5; domain=0.1", "127.0.1", kNow);
    EXPECT_EQ(store.Select("127.0.1", "/", kNow),
              others == CookieStore::kMaxDomains - 2 ? "h=2; p=5" : "p=5; h=2");
  }
}

TEST(CookieStoreTest, ADomainFilledAgainIsNoLongerOneToForget) {
  // vk.com loses its cookie and gets one again; when the domains then reach their bound, an
  // empty one is forgotten and vk.com keeps its cookie.
  CookieStore store;
  store.Store("a=1", "vk.com", kNow);
  store.Store("a=1; max-age=0", "vk.com", kNow);
  ASSERT_EQ(store.Select("vk.com", "/", kNow), std::nullopt);
  store.Store("a=2", "vk.com", kNow);
  // Runs kMaxDomains - 1 times, so that together with vk.com the store stands exactly at its bound
  // and nothing has been forgotten yet.
  for (std::size_t i = 0; i + 1 < CookieStore::kMaxDomains; ++i) {
    const std::string host = "e" + std::to_string(i) + ".example.com";
    store.Store("x=1; max-age=0", host, kNow);
    store.Select(host, "/", kNow);
  }
  // This domain would pass the bound, so an empty one has to go. vk.com was the first to become
  // empty; if it still counted as such, its a=2 would be lost here.
  store.Store("n=1", "new.example.org", kNow);
  EXPECT_EQ(store.Select("vk.com", "/", kNow), "a=2");
  EXPECT_EQ(store.Select("new.example.org", "/", kNow), "n=1");
}

// The limits are written as plain numbers, so changing one of the store's constants fails this
// test.
TEST(CookieStoreTest, BothSidesOfTheCountBounds) {
  // 50 in a domain all stay; the 51st pushes out the one used least recently.
  CookieStore domain;
  for (int i = 0; i < 50; ++i) domain.Store("c" + std::to_string(i) + "=1", "vk.com", kNow);
  EXPECT_EQ(domain.Count(), 50u);
  domain.Store("c50=1", "vk.com", kNow);
  EXPECT_EQ(domain.Count(), 50u);
  EXPECT_TRUE(domain.Select("vk.com", "/", kNow).value().starts_with("c1=1; "));

  // 3000 in all stay; the 3001st pushes out the one used least recently, of another domain.
  CookieStore all;
  // 60 domains of 50 cookies make 3000 with each domain just at its own bound, so the next cookie,
  // which goes to a domain with room, can meet only the total bound. It costs d0 its c0 and leaves
  // d1 whole.
  for (int d = 0; d < 60; ++d) {
    for (int i = 0; i < 50; ++i) {
      all.Store("c" + std::to_string(i) + "=1", "d" + std::to_string(d) + ".example.com", kNow);
    }
  }
  EXPECT_EQ(all.Count(), 3000u);
  all.Store("new=1", "vk.com", kNow);
  EXPECT_EQ(all.Count(), 3000u);
  EXPECT_TRUE(all.Select("d0.example.com", "/", kNow).value().starts_with("c1=1; "));
  EXPECT_TRUE(all.Select("d1.example.com", "/", kNow).value().starts_with("c0=1; "));

  // 150 cookies in a line all go; of 151 the last is left out.
  for (const int count : {150, 151}) {
    SCOPED_TRACE(count);
    CookieStore many;
    const std::string host = "a.b.c.vk.com";
    // Each of these domains matches the host, and n / 50 fills them in turn: cookies 0 to 149 go
    // to the first three and number 150 to the fourth. The domain's first letter begins each
    // cookie's name, so the line shows where a cookie came from.
    const char* domains[] = {"vk.com", "c.vk.com", "b.c.vk.com", "a.b.c.vk.com"};
    for (int n = 0; n < count; ++n) {
      const std::string domain = domains[n / 50];
      many.Store(domain[0] + std::to_string(n % 50) + "=1; domain=" + domain, host, kNow);
    }
    const std::string line = many.Select(host, "/", kNow).value();
    // Each cookie has exactly one equals sign, so counting them counts cookies. For 151 the line
    // is a0, 50 of b, 50 of c and v0 to v48, which makes 150 and leaves out v49.
    EXPECT_EQ(std::count(line.begin(), line.end(), '='), 150);
    // The newest domain comes first: the 151st is in the last domain and goes first.
    EXPECT_TRUE(line.ends_with(count == 150 ? "; v48=1; v49=1" : "; v47=1; v48=1")) << line;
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
  // Being used again saves c1 from removal but does not move it: it still leads the line with its
  // new value, and c2 is the one missing.
  EXPECT_TRUE(line.starts_with("c1=2; c3=1; ")) << line;
  EXPECT_TRUE(line.ends_with("; c49=1; keep=1; new=1")) << line;
  EXPECT_EQ(store.Count(), CookieStore::kMaxPerDomain);

  // These 5000 cookies are 2000 over the total bound of 3000. The older cookies of vk.com go
  // first, then those of d0 to d39, 40 domains of 50, so d40 is the first domain left.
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
  // The 2 stands for "a=": name, equals sign and value count together towards the 4096 bytes. The
  // cookie b below is one byte over and is dropped whole, not cut.
  const std::string value(4096 - 2, 'v');
  store.Store("a=" + value, "vk.com", kNow);
  store.Store("b=" + value + "x", "vk.com", kNow);  // 4097 bytes
  store.Store("c=" + value, "vk.com", kNow);
  // This one would still fit after a, at 4096 + 2 + 3 = 4101 bytes, yet it must not be sent: the
  // line ends at the first cookie that does not fit and does not look for a smaller one.
  store.Store("d=1", "vk.com", kNow);
  // a and c are 4096 bytes each: with "; " between them the line would pass 8190 bytes, so it
  // ends after a, on a whole cookie, and what follows is left out.
  EXPECT_EQ(store.Select("vk.com", "/", kNow), "a=" + value);

  // A line of exactly 8190 bytes takes both of its cookies and no more; one byte over, the
  // second is left out.
  for (const std::size_t second : {std::size_t{4094}, std::size_t{4095}}) {
    SCOPED_TRACE(second);
    CookieStore line;
    // With its name a is 4094 bytes, so a b of 4094 gives 4094 + 2 + 4094 = 8190, the whole line,
    // and a b of 4095 gives 8191.
    const std::string a = "a=" + std::string(4092, 'v');
    const std::string b = "b=" + std::string(second - 2, 'w');
    line.Store(a, "vk.com", kNow);
    line.Store(b, "vk.com", kNow);
    line.Store("c=1", "vk.com", kNow);
    const std::string sent = line.Select("vk.com", "/", kNow).value();
    EXPECT_EQ(sent, second == 4094 ? a + "; " + b : a);
    if (second == 4094) {
      EXPECT_EQ(sent.size(), CookieStore::kMaxCookieLine);
    }
  }

  // Four domains of 50 cookies each match this host; the line takes the first 150.
  CookieStore many;
  const std::string host = "a.b.c.vk.com";
  for (const char* domain : {"vk.com", "c.vk.com", "b.c.vk.com", "a.b.c.vk.com"}) {
    for (int i = 0; i < 50; ++i) {
      many.Store(domain[0] + std::to_string(i) + "=1; domain=" + domain, host, kNow);
    }
  }
  // These cookies are a few bytes each, so 150 of them stay far below the byte bound and only the
  // count ends the line. The domain filed first, vk.com, comes last and is left out entirely.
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
  // Asks again at a time when the cookie would still be valid. Getting nothing shows that the
  // Select before it removed the cookie and did not merely pass over it.
  EXPECT_EQ(store.Select("vk.com", "/", kNow), std::nullopt);
}

// The parse step alone: what it files, where only the cookie itself shows it (its expiry and
// its domain key), and what it refuses before anything is filed.
TEST(CookieStoreTest, ParseReadsTheCookieOfOneValue) {
  using Expiry = std::optional<std::chrono::sys_seconds>;
  const std::chrono::sys_seconds date = std::chrono::sys_days(2030y / 1 / 2) + 3h + 4min + 5s;
  struct Case {
    const char* set_cookie;
    const char* host;
    const char* domain;
    bool host_only;
    const char* path;
    Expiry expiry;
  };
  const Case cases[] = {
      {"a=1", "Login.VK.com", "login.vk.com", true, "/", std::nullopt},
      {"a=1; Domain=.VK.com; Path=/x/", "login.vk.com", "vk.com", false, "/x/", std::nullopt},
      {"a=1; Max-Age=60", "vk.com", "vk.com", true, "/", kNow + 60s},
      {"a=1; Max-Age=0", "vk.com", "vk.com", true, "/", kNow - 1s},
      {"a=1; Max-Age=-5", "vk.com", "vk.com", true, "/", kNow - 1s},
      {"a=1; Max-Age=60; Expires=Wed, 02 Jan 2030 03:04:05 GMT", "vk.com", "vk.com", true, "/",
       date},
      {"a=1; Domain=127.0.0.1", "127.0.0.1", "127.0.0.1", false, "/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set_cookie);
    const std::optional<CookieStore::Cookie> cookie =
        CookieStore::Parse(c.set_cookie, c.host, kNow);
    // Stops the test on a refused cookie, since the lines below read through the optional.
    ASSERT_TRUE(cookie.has_value());
    EXPECT_EQ(cookie->name, "a");
    EXPECT_EQ(cookie->value, "1");
    EXPECT_EQ(cookie->domain, c.domain);
    EXPECT_EQ(cookie->host_only, c.host_only);
    EXPECT_EQ(cookie->path, c.path);
    EXPECT_EQ(cookie->expiry, c.expiry);
  }

  const std::string longest = "a=" + std::string(CookieStore::kMaxCookieBytes - 2, 'v');
  EXPECT_TRUE(CookieStore::Parse(longest, "vk.com", kNow).has_value());
  // Each entry breaks one rule: the size by a single byte, a control byte in the name, one in the
  // value, a public suffix, a domain the host is not under, and a part of an address, which has no
  // parent domains.
  const std::pair<std::string, const char*> refused[] = {
      {longest + "v", "vk.com"},       {"a\x01=1", "vk.com"},
      {"a=1\x7F", "vk.com"},           {"a=1; domain=com", "vk.com"},
      {"a=1; domain=ok.ru", "vk.com"}, {"a=1; domain=0.0.1", "127.0.0.1"},
  };
  for (const auto& [set_cookie, host] : refused) {
    SCOPED_TRACE(set_cookie.size() > 40 ? "one byte too long" : set_cookie);
    EXPECT_EQ(CookieStore::Parse(set_cookie, host, kNow), std::nullopt);
  }
}

}  // namespace
}  // namespace vkprobe::http
