/*
 * Checks how URL text is split into parts, refused when malformed, turned into a Host header,
 * resolved against a base and compared by origin. SplitUrl is the base of it: the other tests
 * build their Url values with it, so a fault there shows up in them too. Bad input is reported by
 * throwing Error, whose exact message is part of what is checked. The tests share no state and can
 * run in any order.
 */
#include "http/url.h"

#include <gtest/gtest.h>

#include "error.h"

namespace vkprobe::http {
namespace {

// The expected parts of one URL. The directory keeps its closing slash, the query keeps its
// question mark, and a fragment such as "#top" appears in no part. A relative URL has an empty
// scheme and host and port 0.
struct SplitCase {
  const char* url;
  const char* scheme;
  const char* host;
  int port;
  const char* directory;
  const char* document;
  const char* query;
};

TEST(UrlTest, SplitsIntoSchemeHostPortPathAndQuery) {
  const SplitCase cases[] = {
      {"http://vk.com/", "http", "vk.com", 80, "/", "", ""},
      {"http://vk.com", "http", "vk.com", 80, "/", "", ""},
      {"HTTP://Api.VK.com:8080/a/b/api.php?x=1&y=/z#top", "http", "Api.VK.com", 8080, "/a/b/",
       "api.php", "?x=1&y=/z"},
      {"http://vk.com?x", "http", "vk.com", 80, "/", "", "?x"},
      {"https://vk.com/login", "https", "vk.com", 443, "/", "login", ""},
      {"http://vk.com:/", "http", "vk.com", 80, "/", "", ""},
      {"http://vk.com:65535/", "http", "vk.com", 65535, "/", "", ""},
      {"http://vk.com/a@b", "http", "vk.com", 80, "/", "a@b", ""},
      {"/next?u=http://other/", "", "", 0, "/", "next", "?u=http://other/"},
      {"page.php", "", "", 0, "", "page.php", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.url);
    Url url = SplitUrl(c.url);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.directory, c.directory);
    EXPECT_EQ(url.document, c.document);
    EXPECT_EQ(url.query, c.query);
  }
}

TEST(UrlTest, UserInfoAndMalformedPortsAreInvalid) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://user:pw@vk.com/a", "Invalid URL: http://vk.com/a"},
      {"http://a@b@vk.com:81/?q#f", "Invalid URL: http://vk.com:81/?q#f"},
      {"http://vk.com:0/", "Invalid URL: http://vk.com:0/"},
      {"http://vk.com:65536/", "Invalid URL: http://vk.com:65536/"},
      {"http://vk.com:abc/", "Invalid URL: http://vk.com:abc/"},
      {"http://vk.com:8o/", "Invalid URL: http://vk.com:8o/"},
      {"http://vk.com:-1/", "Invalid URL: http://vk.com:-1/"},
  };
  for (auto [url, message] : cases) {
    SCOPED_TRACE(url);
    try {
      SplitUrl(url);
      // Reached when SplitUrl did not throw; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
}

// The exception is for the number 80, not for a scheme's default port, so https gives
// "vk.com:443".
TEST(UrlTest, HostHeaderNamesThePortUnlessItIs80) {
  EXPECT_EQ(SplitUrl("http://vk.com/").HostHeader(), "vk.com");
  EXPECT_EQ(SplitUrl("http://127.0.0.1:8080/").HostHeader(), "127.0.0.1:8080");
  EXPECT_EQ(SplitUrl("https://vk.com/").HostHeader(), "vk.com:443");
}

TEST(UrlTest, ResolvesLocationAgainstTheCurrentUrl) {
  const Url base = SplitUrl("http://vk.com:81/a/b.php?q=1");
  const std::pair<const char*, const char*> cases[] = {
      {"/x/y.php?z=2", "http://vk.com:81/x/y.php?z=2"},
      {"c/d?y=1", "http://vk.com:81/a/c/d?y=1"},
      {"HTTP://Other.net/p", "http://Other.net:80/p"},
      {"https://vk.com/s", "https://vk.com:443/s"},
      {"//other.net:82/p?q", "http://other.net:82/p?q"},
      {"/a b/\xD0\xBF?x=\xFF y", "http://vk.com:81/a%20b/%D0%BF?x=%FF%20y"},
      {"c%20d", "http://vk.com:81/a/c%20d"},
  };
  for (auto [location, expected] : cases) {
    SCOPED_TRACE(location);
    Url url = ResolveLocation(base, location);
    // The port is spelled out even when it is the default, so a scheme change shows as 80 or 443.
    // Spaces and non-ASCII bytes come out percent-encoded, while "c%20d" keeps its escape and does
    // not become "c%2520d".
    EXPECT_EQ(url.scheme + "://" + url.host + ":" + std::to_string(url.port) + url.Target(),
              expected);
  }
}

TEST(UrlTest, ALocationWithAControlByteIsRefused) {
  const Url base = SplitUrl("http://vk.com/");
  for (std::string location : {"/a\rX-Injected: 1", "/a\nb", "/a\tb", "/\x7F", "/a\x1F"}) {
    SCOPED_TRACE(location);
    EXPECT_THROW(
        {
          try {
            ResolveLocation(base, location);
          } catch (const Error& error) {
            EXPECT_EQ(error.Message(), "Invalid redirect location.");
            // The message is checked here, then the exception goes on to EXPECT_THROW, which would
            // otherwise report that nothing was thrown.
            throw;
          }
        },
        Error);
  }
  // The length is given because a plain literal would end at the zero byte and pass as "/a".
  EXPECT_THROW(ResolveLocation(base, std::string("/a\0b", 4)), Error);
}

TEST(UrlTest, SameOriginComparesSchemeHostIgnoringCaseAndPort) {
  const Url base = SplitUrl("http://vk.com/a");
  EXPECT_TRUE(base.SameOrigin(SplitUrl("http://VK.COM:80/b")));
  EXPECT_FALSE(base.SameOrigin(SplitUrl("http://vk.com:81/a")));
  EXPECT_FALSE(base.SameOrigin(SplitUrl("http://login.vk.com/a")));
  EXPECT_FALSE(base.SameOrigin(SplitUrl("https://vk.com:80/a")));
}

}  // namespace
}  // namespace vkprobe::http
