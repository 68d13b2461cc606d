// The request line and header block, byte for byte, for each kind of request the client sends.
#include "http/request_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vkprobe::http {
namespace {

// These lines stand in this order when the caller names none of them. The cases built on `mixed`
// can't use this string: there the caller's own user-agent line pulls User-Agent ahead of Accept.
const std::string kFixed =
    "Accept: text/html, */*\r\nAccept-Encoding: identity\r\n"
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0\r\n";

TEST(RequestMessageTest, LinesInTheirFixedOrder) {
  const std::vector<std::string> session = {"Cookie: remixsid=s1d"};
  // The entries probe different rules. The empty one is dropped, "host: other" and "user-agent:
  // me" match fixed names in spite of their case and give way to the fixed lines on the spot, and
  // "X-A: 1" and "no colon" go through as written. Of the two cookie lines, the first is the one a
  // stored cookie replaces.
  const std::vector<std::string> mixed = {
      "", "X-A: 1", "host: other", "no colon", "COOKIE: mine", "Cookie: second", "user-agent: me"};
  // The request holds a pointer to the lines, not a copy, so `session` and `mixed` must outlive
  // the table of cases. A null pointer means the caller has no lines.
  auto head = [](std::string_view method, std::string_view version, std::string host,
                 const std::vector<std::string>* lines) {
    RequestHead request;
    request.method = method;
    request.target = "/";
    request.version = version;
    request.host = std::move(host);
    request.custom_lines = lines;
    return request;
  };
  RequestHead post = head("POST", "HTTP/1.0", "api.vk.com:8080", &session);
  post.target = "/api.php";
  post.connection = "keep-alive";
  post.content_type = "application/x-www-form-urlencoded";
  // A length of 0 that was set must still give "Content-Length: 0". The GET requests leave the
  // field alone and expect no such line.
  post.content_length = 0;
  RequestHead replaced = head("GET", "HTTP/1.1", "vk.com", &mixed);
  replaced.target = "/a?b";
  RequestHead stored = head("GET", "HTTP/1.1", "vk.com", &mixed);
  stored.stored_cookies = "a=1; b=2";
  RequestHead elsewhere = head("GET", "HTTP/1.1", "other.com", &session);
  // This takes out "Cookie: remixsid=s1d", so the stored cookie finds no line to replace and goes
  // after User-Agent.
  elsewhere.drop_custom_cookie = true;
  elsewhere.stored_cookies = "a=1";
  const std::string user_agent =
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0\r\n";
  const struct {
    const char* name;
    RequestHead request;
    std::string bytes;
  } cases[] = {
      {"a page request with the caller's session line", head("GET", "HTTP/1.1", "vk.com", &session),
       "GET / HTTP/1.1\r\nCookie: remixsid=s1d\r\nHost: vk.com\r\n" + kFixed + "\r\n"},
      {"a form post: connection, type and length first, a length of 0 too", post,
       "POST /api.php HTTP/1.0\r\nConnection: keep-alive\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n"
       "Cookie: remixsid=s1d\r\nHost: api.vk.com:8080\r\n" +
           kFixed + "\r\n"},
      {"fixed names replace the caller's lines where they stand; empty lines go", replaced,
       "GET /a?b HTTP/1.1\r\nX-A: 1\r\nHost: vk.com\r\nno colon\r\nCOOKIE: mine\r\n"
       "Cookie: second\r\n" +
           user_agent + "Accept: text/html, */*\r\nAccept-Encoding: identity\r\n\r\n"},
      {"the store's line takes the place of the caller's first Cookie line", stored,
       "GET / HTTP/1.1\r\nX-A: 1\r\nHost: vk.com\r\nno colon\r\nCookie: a=1; b=2\r\n"
       "Cookie: second\r\n" +
           user_agent + "Accept: text/html, */*\r\nAccept-Encoding: identity\r\n\r\n"},
      {"without the caller's Cookie line the store's comes last", elsewhere,
       "GET / HTTP/1.1\r\nHost: other.com\r\n" + kFixed + "Cookie: a=1\r\n\r\n"},
      {"no caller's lines at all", head("GET", "HTTP/1.1", "vk.com", nullptr),
       "GET / HTTP/1.1\r\nHost: vk.com\r\n" + kFixed + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Header> headers;
    EXPECT_EQ(BuildRequestHead(c.request, headers), c.bytes);
  }
}

}  // namespace
}  // namespace vkprobe::http
