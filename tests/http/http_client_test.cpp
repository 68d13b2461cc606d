// The client on the wire: exact request bytes, answer framing, redirects, connections and
// every failure text, against the scripted peer.
#include "http/http_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "error.h"
#include "loopback_listener.h"
#include "scripted_peer.h"

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ScriptedPeer;

// Queues answers on a scripted loopback peer, makes calls with a real client, then compares the
// recorded request bytes, connection numbers or error texts with exact expectations. An answer is
// queued before the call that consumes it, and answers go out in queue order, one per request. The
// fixture's client and peer last for one test, so cookies, kept connections and request indexes
// carry over between its calls; tables that need a clean start build their own pair for each row.
// Where connecting or sending itself must fail, a plain socket stands in for the peer.
constexpr char kSessionLine[] = "Cookie: remixchk=5;remixlang=0;remixsid=";
// A form post puts these two lines first among its headers, and later page requests of the same
// client still carry them.
constexpr char kFormHeaders[] =
    "Connection: keep-alive\r\nContent-Type: application/x-www-form-urlencoded\r\n";
// The stated length lets the client finish without waiting for a close, so the connection can stay
// open.
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Turns a call into its error text, so that a table can state success and failure in one column.
// Exceptions of other types pass through and fail the test.
template <typename Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const Error& error) {
    return error.what();
  }
  // A text of its own, so that success differs from an Error whose message is empty.
  return "(no error)";
}

// The client is declared after the peer and so destroyed before it.
class HttpClientTest : public ::testing::Test {
 protected:
  // The headers that close every request, in their fixed order.
  std::string Fixed() const { return Fixed(peer_); }
  // The Host line carries the port of the peer given, so a test with a peer of its own must pass
  // that one. The block stops after the User-Agent line: the caller adds the blank line, or a
  // Cookie line first.
  static std::string Fixed(const ScriptedPeer& peer) {
    return "Host: 127.0.0.1:" + std::to_string(peer.Port()) +
           "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
           "User-Agent: Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0\r\n";
  }
  // One connection number for each request, in order of the requests. Equal neighbours mean a
  // connection was used again: {0, 0, 1} says that the third request opened a new one.
  std::vector<int> ConnectionsOfRequests() const {
    std::vector<int> connections;
    for (const test::Recorded& request : peer_.Requests()) {
      connections.push_back(request.connection);
    }
    return connections;
  }

  ScriptedPeer peer_;
  // Short waits let the stalling paths end quickly; the limits not named keep their defaults.
  HttpClient client_{Limits{.read_wait = 500ms, .discard_wait = 200ms}};
};

TEST_F(HttpClientTest, FirstPageRequestSendsTheCallersSessionLine) {
  client_.CustomHeaders.SetText(kSessionLine);
  // The length 9 counts seven characters and the CR LF, so the line end must come back as a part
  // of the body.
  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nid: 42,\r\n");
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "id: 42,\r\n");
  EXPECT_EQ(peer_.Request(0),
            std::string("GET / HTTP/1.1\r\n") + kSessionLine + "\r\n" + Fixed() + "\r\n");
}

// Both rows expect the same two requests: a failing status must leave the client in the same state
// as a success.
TEST_F(HttpClientTest, FormPostAndThePageRequestAfterIt) {
  const struct {
    const char* answer;
    const char* error;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n{ok}", "(no error)"},
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops",
       "HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new pair for each row, since a client that has posted once already carries the form
    // headers.
    ScriptedPeer peer;
    HttpClient client;
    client.CustomHeaders.SetText(std::string(kSessionLine) + "s1d");
    std::vector<std::string> lines = {"count=5", "message=a b&c", "q=50%*2"};
    peer.Script(c.answer);
    peer.Script(kOk);
    EXPECT_EQ(ErrorOf([&] { client.PostForm(peer.Url("/api.php"), lines); }), c.error);
    // PostForm encodes the caller's own vector in place. The names and the equals signs stay, and
    // in the values a space, &, % and * become %20, %26, %25 and %2A.
    EXPECT_EQ(lines, (std::vector<std::string>{"count=5", "message=a%20b%26c", "q=50%25%2A2"}));
    EXPECT_EQ(client.GetPage(peer.Url("/")), "ok");

    // The encoded lines joined by &: 7 + 1 + 17 + 1 + 11 = 37 bytes, the number the Content-Length
    // line must state.
    const std::string body = "count=5&message=a%20b%26c&q=50%25%2A2";
    // A post goes out as HTTP/1.0, its length between the form headers and the caller's lines.
    EXPECT_EQ(peer.Request(0), std::string("POST /api.php HTTP/1.0\r\n") + kFormHeaders +
                                   "Content-Length: 37\r\n" + kSessionLine + "s1d\r\n" +
                                   Fixed(peer) + "\r\n" + body);
    // The page request returns to HTTP/1.1 and loses Content-Length, but the form headers stay.
    EXPECT_EQ(peer.Request(1), std::string("GET / HTTP/1.1\r\n") + kFormHeaders + kSessionLine +
                                   "s1d\r\n" + Fixed(peer) + "\r\n");
  }
}

// A post without lines still states its length, 0, and ends at the blank line.
TEST_F(HttpClientTest, AnEmptyFormSendsContentLengthZero) {
  std::vector<std::string> lines;
  peer_.Script(kOk);
  EXPECT_EQ(client_.PostForm(peer_.Url("/api.php"), lines), "ok");
  EXPECT_EQ(peer_.Request(0), std::string("POST /api.php HTTP/1.0\r\n") + kFormHeaders +
                                  "Content-Length: 0\r\n" + Fixed() + "\r\n");
}

TEST_F(HttpClientTest, FixedHeadersReplaceTheCallersLinesOfTheirNameInPlace) {
  // The text mixes LF, CR and CR LF as line ends, and the empty line between the two CRs leaves no
  // header behind. Names match whatever their case, and the replacing line has the client's own
  // spelling. The caller gives no Accept line, so that one is added at the end.
  client_.CustomHeaders.SetText(
      "X-First: 1\nhost: wrong\r\rUSER-AGENT: me\r\nAccept-Encoding: gzip\r\nX-Last: 2\r\n");
  peer_.Script(kOk);
  // The query belongs to the request target; the fragment after # is not sent.
  client_.GetPage(peer_.Url("/p?q=1#frag"));
  EXPECT_EQ(peer_.Request(0),
            "GET /p?q=1 HTTP/1.1\r\nX-First: 1\r\nHost: 127.0.0.1:" + std::to_string(peer_.Port()) +
                "\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; rv:17.0) "
                "Gecko/20100101 Firefox/17.0\r\n"
                "Accept-Encoding: identity\r\nX-Last: 2\r\n"
                "Accept: text/html, */*\r\n\r\n");
}

TEST_F(HttpClientTest, StoredCookiesTakeThePlaceOfTheCallersLine) {
  client_.CustomHeaders.SetText(std::string("X-A: 1\r\n") + kSessionLine + "s1d\r\nX-B: 2");
  // Covers four cases at once: a cookie in an interim answer counts, one with an empty value is
  // not sent back, set-cookie2 is read like Set-Cookie, and header names match in lower case.
  peer_.Script(
      "HTTP/1.1 100 Continue\r\nSet-Cookie: early=1\r\n\r\n"
      "HTTP/1.1 200 OK\r\nSet-Cookie: remixsid=new; path=/\r\nSet-Cookie: blank=\r\n"
      "set-cookie2: late=2\r\nContent-Length: 2\r\n\r\nok");
  peer_.Script(kOk);
  peer_.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "ok");
  client_.GetPage(peer_.Url("/"));
  // Without the caller's lines there is no Cookie line whose place the stored cookies could take,
  // so in the third request they follow the fixed headers.
  client_.CustomHeaders.Clear();
  client_.GetPage(peer_.Url("/"));

  // The store is still empty when the first request goes out, so the caller's own line is sent.
  EXPECT_EQ(peer_.Request(0), std::string("GET / HTTP/1.1\r\nX-A: 1\r\n") + kSessionLine +
                                  "s1d\r\nX-B: 2\r\n" + Fixed() + "\r\n");
  const std::string stored = "Cookie: early=1; remixsid=new; late=2\r\n";
  // The stored line stands between X-A and X-B, exactly where the caller's line was, and nothing
  // of the caller's cookies is added to it.
  EXPECT_EQ(peer_.Request(1),
            "GET / HTTP/1.1\r\nX-A: 1\r\n" + stored + "X-B: 2\r\n" + Fixed() + "\r\n");
  EXPECT_EQ(peer_.Request(2), "GET / HTTP/1.1\r\n" + Fixed() + stored + "\r\n");
}

TEST_F(HttpClientTest, RedirectsOfAFormPost) {
  // Only 302 and 303 turn the post into a GET without a body. The other rows repeat it, even the
  // 200, which is followed because it has a Location.
  const struct {
    const char* answer;
    bool repeated;  // method and body kept
  } cases[] = {
      {"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 4\r\n\r\nskip", false},
      {"HTTP/1.1 303 See Other\r\nLocation: /next\r\n\r\n", false},
      {"HTTP/1.1 307 Temporary Redirect\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n", true},
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nLocation: /next\r\nContent-Length: 4\r\n\r\nskip", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedPeer peer;
    HttpClient client{Limits{.read_wait = 500ms, .discard_wait = 200ms}};
    client.CustomHeaders.SetText(kSessionLine);
    std::vector<std::string> lines = {"a=1"};
    // The 303 row states no length, so the close is what ends its body.
    peer.Script(Reply(c.answer).Close());
    peer.Script(kOk);
    EXPECT_EQ(client.PostForm(peer.Url("/api.php"), lines), "ok");
    const std::string tail = std::string(kSessionLine) + "\r\n" + Fixed(peer) + "\r\n";
    // The GET that replaces a post keeps the post's HTTP/1.0 and its form headers, and loses only
    // the length and the body.
    EXPECT_EQ(peer.Request(1), c.repeated
                                   ? std::string("POST /next HTTP/1.0\r\n") + kFormHeaders +
                                         "Content-Length: 3\r\n" + tail + "a=1"
                                   : std::string("GET /next HTTP/1.0\r\n") + kFormHeaders + tail);
  }
}

TEST_F(HttpClientTest, RelativeRedirectOnTheKeptConnection) {
  // Resolved against /a/b?x, the location replaces the last segment and the query, which gives
  // /a/c/d?y=1. The four body bytes must be read off before the connection can carry the next
  // request.
  peer_.Script("HTTP/1.1 301 Moved\r\nLocation: c/d?y=1\r\nContent-Length: 4\r\n\r\nskip");
  peer_.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/a/b?x")), "ok");
  EXPECT_EQ(peer_.Request(1), "GET /a/c/d?y=1 HTTP/1.1\r\n" + Fixed() + "\r\n");
  EXPECT_EQ(ConnectionsOfRequests(), (std::vector<int>{0, 0}));
}

TEST_F(HttpClientTest, TheFourteenthRedirectIsFollowedAndTheFifteenthEndsTheCall) {
  for (const int redirects : {14, 15}) {
    SCOPED_TRACE(redirects);
    ScriptedPeer peer;
    HttpClient client{Limits{.read_wait = 500ms, .discard_wait = 200ms}};
    for (int i = 0; i < redirects; ++i) {
      peer.Script("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
    }
    // With 14 redirects this is the fifteenth answer; with 15 it is never asked for.
    peer.Script(kOk);
    // Running into the bound is no error: the call returns normally with an empty result.
    EXPECT_EQ(client.GetPage(peer.Url("/")), redirects == 14 ? "ok" : "");
    // The count is the same for both rows: 14 redirects and the page, or 15 redirects.
    EXPECT_EQ(peer.Requests().size(), 15u);
  }
}

TEST_F(HttpClientTest, HttpsCannotBeServed) {
  peer_.Script("HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1/\r\nContent-Length: 0\r\n\r\n");
  // The redirect answer is read before its target is refused, so the peer has seen one request by
  // now.
  EXPECT_EQ(ErrorOf([&] { client_.GetPage(peer_.Url("/")); }), "IOHandler value is not valid");
  // The redirect answer said nothing about closing, so its HTTP/1.1 connection stays.
  peer_.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "ok");
  EXPECT_EQ(ConnectionsOfRequests(), (std::vector<int>{0, 0}));
  // The scheme matches in capitals too, and a URL given by the caller fails with the same text as
  // a redirect.
  EXPECT_EQ(ErrorOf([&] { client_.GetPage("HTTPS://127.0.0.1/"); }),
            "IOHandler value is not valid");
  EXPECT_EQ(peer_.Requests().size(), 2u);
}

TEST_F(HttpClientTest, RedirectTargetsGoOutEncodedOrNotAtAll) {
  ScriptedPeer other;
  // The space and the two bytes above ASCII go out percent-encoded, the empty query value stays,
  // and the space at the end is trimmed.
  peer_.Script("HTTP/1.1 301 Moved\r\nLocation: /a b/\xD0\xBF?q= \r\nContent-Length: 0\r\n\r\n");
  // A location that begins with two slashes names a new host and takes over the scheme of the
  // current request.
  peer_.Script("HTTP/1.1 301 Moved\r\nLocation: //127.0.0.1:" + std::to_string(other.Port()) +
               "/c\r\nContent-Length: 0\r\n\r\n");
  other.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "ok");
  EXPECT_TRUE(peer_.Request(1).starts_with("GET /a%20b/%D0%BF?q= HTTP/1.1\r\n"))
      << peer_.Request(1);
  EXPECT_TRUE(other.Request(0).starts_with("GET /c HTTP/1.1\r\n")) << other.Request(0);

  // The bare CRs do not end the header line, so they reach the client as part of the location,
  // which is refused for them.
  peer_.Script("HTTP/1.1 302 Found\r\nLocation: /a\rX-Injected: 1\r\rGET /evil\r\n\r\n");
  EXPECT_EQ(ErrorOf([&] { client_.GetPage(peer_.Url("/")); }), "Invalid redirect location.");
  // Only spaces are trimmed off a header value, so a tab stays a control byte.
  peer_.Script("HTTP/1.1 302 Found\r\nLocation: /x\t\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(ErrorOf([&] { client_.GetPage(peer_.Url("/")); }), "Invalid redirect location.");
  // Two followed redirects would have left more requests here: the four are the first page, its
  // encoded target and the two answers whose locations were refused.
  EXPECT_EQ(peer_.Requests().size(), 4u);
}

TEST_F(HttpClientTest, AFormPostIsNotRepeatedAtAnotherOrigin) {
  ScriptedPeer other;
  const std::string there = other.Url("/there");
  // These are statuses after which a post would be repeated with its body. The other peer differs
  // only in its port, which is enough to make it another origin.
  for (const char* status :
       {"307 Temporary Redirect", "308 Permanent Redirect", "301 Moved", "200 OK"}) {
    SCOPED_TRACE(status);
    std::vector<std::string> lines = {"sid=s1d"};
    peer_.Script(std::string("HTTP/1.1 ") + status + "\r\nLocation: " + there +
                 "\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(ErrorOf([&] { client_.PostForm(peer_.Url("/api.php"), lines); }),
              "Redirect to another host refused: " + there);
  }
  std::vector<std::string> lines = {"sid=s1d"};
  // Host and port are the same and only the scheme differs. The text is the refusal and not the
  // one for https, so the origin is compared first.
  peer_.Script("HTTP/1.1 307 Temporary Redirect\r\nLocation: https://127.0.0.1:" +
               std::to_string(peer_.Port()) + "/\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(
      ErrorOf([&] { client_.PostForm(peer_.Url("/api.php"), lines); }),
      "Redirect to another host refused: https://127.0.0.1:" + std::to_string(peer_.Port()) + "/");
  // A refusal comes before the other peer gets a request, so the body has not left for it.
  EXPECT_EQ(other.Requests().size(), 0u);
  // A 302 or 303 drops the body, so the GET may go anywhere.
  peer_.Script("HTTP/1.1 303 See Other\r\nLocation: " + there + "\r\nContent-Length: 0\r\n\r\n");
  other.Script(kOk);
  EXPECT_EQ(client_.PostForm(peer_.Url("/api.php"), lines), "ok");
  EXPECT_TRUE(other.Request(0).starts_with("GET /there HTTP/1.0\r\n")) << other.Request(0);
}

TEST_F(HttpClientTest, InvalidUrlsSendNothing) {
  const std::string port = std::to_string(peer_.Port());
  // The user name and password are left out of the message, so they do not end up where errors are
  // shown.
  EXPECT_EQ(ErrorOf([&] { client_.GetPage("http://user:pw@127.0.0.1:" + port + "/"); }),
            "Invalid URL: http://127.0.0.1:" + port + "/");
  EXPECT_EQ(ErrorOf([&] { client_.GetPage("http://127.0.0.1:0/"); }),
            "Invalid URL: http://127.0.0.1:0/");
  // One above 65535, the highest port. A target from a redirect is checked like a URL from the
  // caller.
  peer_.Script(
      "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:65536/\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(ErrorOf([&] { client_.GetPage(peer_.Url("/")); }),
            "Invalid URL: http://127.0.0.1:65536/");
  // The single request is the one that was answered with the bad redirect.
  EXPECT_EQ(peer_.Requests().size(), 1u);
}

TEST_F(HttpClientTest, ARedirectElsewhereDropsTheCallersCookieLineButNotStoredCookies) {
  ScriptedPeer other;
  client_.CustomHeaders.SetText(std::string(kSessionLine) + "s1d\r\nX-A: 1");
  peer_.Script("HTTP/1.1 302 Found\r\nSet-Cookie: s=1\r\nLocation: " + other.Url("/there") +
               "\r\nContent-Length: 0\r\n\r\n");
  other.Script("HTTP/1.1 302 Found\r\nLocation: " + peer_.Url("/back") +
               "\r\nContent-Length: 0\r\n\r\n");
  peer_.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "ok");
  // The caller's Cookie line is gone here but X-A stays. With no line to replace, the stored
  // cookie goes to the end.
  EXPECT_EQ(other.Request(0),
            "GET /there HTTP/1.1\r\nX-A: 1\r\n" + Fixed(other) + "Cookie: s=1\r\n\r\n");
  // Back at the first origin the caller's line counts again as a place, and the stored cookie
  // fills it: the line was dropped for one hop, not for the call.
  EXPECT_EQ(peer_.Request(1), "GET /back HTTP/1.1\r\nCookie: s=1\r\nX-A: 1\r\n" + Fixed() + "\r\n");
}

TEST_F(HttpClientTest, AnswerFraming) {
  // Three bytes of name and separator, 16380 of value and the CR make 16384, the longest line
  // allowed; the LF is not counted.
  const std::string long_header = "X: " + std::string(16384 - 4, 'a') + "\r\n";
  // Chunk sizes are hexadecimal, so A announces ten bytes. Text after a blank is ignored, as in "6
  // x", but "5;x=1" counts as 0 and ends the body. 2147483648 is one past the largest signed
  // 32-bit number, so that length is treated as absent, like the negative one, and the body runs
  // to the close.
  const struct {
    const char* name;
    Reply answer;
    std::string body;
  } cases[] = {
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6 x\r\n world\r\n"
       "0\r\n\r\n",
       "hello world"},
      {"chunked named in a continuation line",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip,\r\n\tchunked\r\n\r\nA\r\n0123456789\r\n"
       "0\r\n\r\n",
       "0123456789"},
      {"a chunk extension reads as size 0",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n", ""},
      {"a short body and a close",
       Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort").Close(), "short"},
      {"no length: up to the close", Reply("HTTP/1.1 200 OK\r\n\r\nall of it").Close(),
       "all of it"},
      {"a length that is no 32-bit number: up to the close",
       Reply("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nall").Close(), "all"},
      {"a negative length: up to the close",
       Reply("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nall").Close(), "all"},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", ""},
      {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"interim 100 answers",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n" + std::string(kOk), "ok"},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "ok"},
      {"no decompression",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\n\x1f\x8b\x08",
       "\x1f\x8b\x08"},
      {"a close inside the header block ends it",
       Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n").Close(), ""},
      {"dripped byte by byte", Reply().Drip(kOk, 1ms), "ok"},
      {"the longest line allowed",
       "HTTP/1.1 200 OK\r\n" + long_header + "Content-Length: 2\r\n\r\nok", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Some rows leave a closed connection or unread bytes behind, which must not reach the next
    // row.
    ScriptedPeer peer;
    HttpClient client{Limits{.read_wait = 500ms, .discard_wait = 200ms}};
    peer.Script(c.answer);
    // An error would escape from here, so a body cut short of its stated length counts as a result
    // and not as a failure.
    EXPECT_EQ(client.GetPage(peer.Url("/")), c.body);
  }
}

TEST_F(HttpClientTest, FailuresCarryTheirTexts) {
  const std::string head = "HTTP/1.1 200 OK\r\n";
  // The size rows go one past 64 MiB, which is 67108864 bytes or 4000000 in hexadecimal. The
  // stated length and the chunk size are refused on the number alone, since no body follows them;
  // the stream without a length has to be counted as it arrives.
  const struct {
    const char* name;
    Reply answer;
    const char* error;
  } cases[] = {
      {"closed before the status line", Reply().Close(), "Connection Closed Gracefully."},
      {"closed inside a chunked body",
       Reply(head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel").Close(),
       "Connection Closed Gracefully."},
      {"closed after the last chunk",
       Reply(head + "Transfer-Encoding: chunked\r\n\r\n0\r\n").Close(),
       "Connection Closed Gracefully."},
      {"a line of 16385 bytes", head + "X: " + std::string(16385 - 4, 'a') + "\r\n\r\n",
       "Max line length exceeded."},
      {"a long line that never ends", Reply(std::string(20000, 'a')).Stall(5s),
       "Max line length exceeded."},
      {"an error status", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope",
       "HTTP/1.1 404 Not Found"},
      {"304 is no success", "HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 304 Not Modified"},
      {"a status that is no number", "HTTP/1.1 2OO  OK \r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 2OO  OK "},
      {"1001 header lines",
       head +
           [] {
             std::string lines;
             // One more line than the 1000 allowed; at five characters each they stay far below
             // the byte limit.
             for (int i = 0; i < 1001; ++i) lines += "X: 1\r\n";
             return lines;
           }() +
           "\r\n",
       "Max header size exceeded."},
      {"a header block over 256 KiB",
       head +
           [] {
             std::string lines;
             // Each line has 16003 bytes, within the line limit. Sixteen of them are 256048 bytes
             // and still fit in 262144; the seventeenth brings 272051.
             for (int i = 0; i < 17; ++i) lines += "X: " + std::string(16000, 'b') + "\r\n";
             return lines;
           }() +
           "\r\n",
       "Max header size exceeded."},
      {"a length over 64 MiB", head + "Content-Length: 67108865\r\n\r\n", "Answer too large."},
      {"a chunk over 64 MiB", head + "Transfer-Encoding: chunked\r\n\r\n4000001\r\n",
       "Answer too large."},
      {"a stream over 64 MiB",
       Reply(head + "\r\n" + std::string(64 * 1024 * 1024 + 1, 'c')).Close(), "Answer too large."},
      {"a silent peer", Reply(head + "Content-Length: 5\r\n\r\nhe").Stall(5s),
       "Socket Error # 10060\r\nConnection timed out."},
      {"a reset", Reply().Reset(), "Socket Error # 10054\r\nConnection reset by peer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer peer;
    HttpClient client{Limits{.read_wait = 300ms, .discard_wait = 200ms}};
    peer.Script(c.answer);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { client.GetPage(peer.Url("/")); }), c.error);
    // The stalling rows hold still for 5 seconds, so ending within 2 shows that the client's own
    // limit ended the call and not the peer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  }
}

TEST_F(HttpClientTest, SocketFailuresWithRealCauses) {
  // Bound but not listening: the connection is refused.
  const vkprobe::test::LoopbackListener closed = vkprobe::test::BindOnLoopback("refusing socket");
  // The socket stays bound until the call is over, so no other program can take the port and
  // accept the connection.
  EXPECT_EQ(
      ErrorOf([&] { client_.GetPage("http://127.0.0.1:" + std::to_string(closed.port) + "/"); }),
      "Socket Error # 10061\r\nConnection refused.");
  close(closed.fd);
  // A label over 63 bytes is refused by the resolver itself, so no query leaves the machine.
  EXPECT_EQ(ErrorOf([&] { client_.GetPage("http://" + std::string(64, 'x') + ".invalid/"); }),
            "Socket Error # 11001\r\nHost not found.");
}

TEST_F(HttpClientTest, APeerThatNeverReadsEndsTheSendAfterTheWait) {
  // Listening, but nobody accepts or reads: the kernel's buffers fill and the send waits.
  const vkprobe::test::LoopbackListener listening =
      vkprobe::test::ListenOnLoopback("silent listener");
  HttpClient client{Limits{.read_wait = 5s, .send_wait = 200ms}};
  // The value must outgrow what the kernel buffers on both sides, or the send would finish and the
  // call would wait for an answer instead.
  std::vector<std::string> lines = {"a=" + std::string(std::size_t{24} << 20, 'x')};
  EXPECT_EQ(ErrorOf([&] {
              client.PostForm("http://127.0.0.1:" + std::to_string(listening.port) + "/", lines);
            }),
            "Socket Error # 10060\r\nConnection timed out.");
  // Timed from the hop's start, after the body was encoded; far short of the read wait.
  ASSERT_EQ(client.Journal().Hops().size(), 1u);
  // The journal keeps a hop that failed while sending, and its duration is what is measured here.
  EXPECT_LT(client.Journal().Hops()[0].duration, 2s);
  close(listening.fd);
}

// Accepts one connection, reads the first `first` bytes of the request, stops reading for
// `pause`, then reads the rest and answers 200; false when the client had given up by then.
bool PauseReading(int listen_fd, std::size_t first, std::chrono::milliseconds pause) {
  const int fd = accept(listen_fd, nullptr, nullptr);
  if (fd < 0) return false;
  std::string request;
  char buffer[65536];
  // The size is a total, not an amount to add. Reading no more than is missing makes the pause
  // begin after exactly the first bytes asked for. A client that gave up shows as a result of 0 or
  // less.
  auto read_up_to = [&](std::size_t size) {
    while (request.size() < size) {
      ssize_t got = recv(fd, buffer, std::min(sizeof buffer, size - request.size()), 0);
      if (got <= 0) return false;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  };
  bool whole = read_up_to(first);
  std::this_thread::sleep_for(pause);
  // Both searches look only at what was read before the pause, so `first` must cover the whole
  // header block.
  const std::size_t end = request.find("\r\n\r\n") + 4;
  // 16 is the length of "Content-Length: ", so this is where the digits begin; the conversion
  // stops at the CR after them.
  const std::size_t length_at = request.find("Content-Length: ") + 16;
  // Head and body together are the size of the whole request. The length is not parsed when the
  // first read already failed.
  whole = whole && read_up_to(end + std::stoul(request.substr(length_at)));
  constexpr std::string_view kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  // Without MSG_NOSIGNAL, sending to a client that has closed could raise SIGPIPE and end the test
  // program.
  if (whole) whole = send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL) > 0;
  close(fd);
  return whole;
}

TEST_F(HttpClientTest, TheSendWaitMeasuresAStallAfterAnyBytesWent) {
  // The peer reads the head and a part of a large body, then stops: bytes went in the first
  // wait of the send, so a wait that counted from the send's start would run out twice.
  constexpr auto kWait = 1s;
  // With a wait of 1 second the pauses are 800 ms and 1300 ms, one on each side of it.
  const struct {
    const char* name;
    std::chrono::milliseconds pause;
    const char* error;
  } cases[] = {
      {"a pause just under the wait", kWait - 200ms, "(no error)"},
      {"a pause just over the wait", kWait + 300ms,
       "Socket Error # 10060\r\nConnection timed out."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vkprobe::test::LoopbackListener listening =
        vkprobe::test::ListenOnLoopback("pausing listener");
    bool peer_read_it_all = false;
    // The peer needs a thread of its own because the client's call blocks while the peer pauses.
    std::thread peer(
        [&] { peer_read_it_all = PauseReading(listening.fd, std::size_t{1} << 20, c.pause); });
    HttpClient client{Limits{.read_wait = 5s, .send_wait = kWait}};
    std::vector<std::string> lines = {"a=" + std::string(std::size_t{20} << 20, 'x')};
    EXPECT_EQ(ErrorOf([&] {
                client.PostForm("http://127.0.0.1:" + std::to_string(listening.port) + "/", lines);
              }),
              c.error);
    // The join comes before the flag is read, so the thread has finished writing it.
    peer.join();
    close(listening.fd);
    EXPECT_EQ(peer_read_it_all, std::string(c.error) == "(no error)");
    if (std::string(c.error) != "(no error)") {
      // One wait from the stall: the kernel's buffers fill at once on the loopback.
      ASSERT_EQ(client.Journal().Hops().size(), 1u);
      EXPECT_GE(client.Journal().Hops()[0].duration, kWait);
      // The upper bound of 1700 ms lies below two full waits, so a wait that had to run out twice
      // would fail here.
      EXPECT_LT(client.Journal().Hops()[0].duration, kWait + 700ms);
    }
  }
}

TEST_F(HttpClientTest, ConnectionsAreKeptAndClosedByTheRules) {
  std::vector<std::string> lines = {"a=1"};
  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na");
  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb");
  client_.GetPage(peer_.Url("/"));
  client_.GetPage(peer_.Url("/"));  // kept
  // The extra spaces and the capitals do not matter: the value still counts as keep-alive.
  peer_.Script("HTTP/1.1 200 OK\r\nConnection:  Keep-Alive \r\nContent-Length: 1\r\n\r\nc");
  client_.PostForm(peer_.Url("/api.php"), lines);  // a new one for every form post
  peer_.Script("HTTP/1.1 200 OK\r\nProxy-Connection: close\r\nContent-Length: 1\r\n\r\nd");
  client_.GetPage(peer_.Url("/"));  // the post's, kept on keep-alive
  peer_.Script(Reply("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\ne").Close());
  client_.GetPage(peer_.Url("/"));  // new after "close"
  // Gives the peer's close time to arrive, so that the client finds the connection closed before
  // it sends the next request.
  std::this_thread::sleep_for(50ms);
  peer_.Script(kOk);
  client_.GetPage(peer_.Url("/"));  // new after the server closed
  client_.Disconnect();
  peer_.Script("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  client_.GetPage(peer_.Url("/"));  // new after Disconnect; HTTP/1.1 keeps it
  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  client_.PostForm(peer_.Url("/api.php"), lines);  // HTTP/1.0 without keep-alive closes
  peer_.Script(kOk);
  client_.GetPage(peer_.Url("/"));
  peer_.Script(kOk);
  // The name leads to the same peer, but hosts are compared by name, so the kept connection does
  // not serve it. The Host line keeps the caller's capitals.
  client_.GetPage("http://LOCALHOST:" + std::to_string(peer_.Port()) + "/");  // another host
  // Only the second and the fourth request share the connection of the one before; each of the
  // others opens a new one.
  EXPECT_EQ(ConnectionsOfRequests(), (std::vector<int>{0, 0, 1, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(peer_.Request(9).find("\r\nHost: LOCALHOST:" + std::to_string(peer_.Port()) +
                                    "\r\n") != std::string::npos);
}

TEST_F(HttpClientTest, Deviation11UnreadBytesAfterABodyForceANewConnection) {
  // Bytes nobody asked for must not be read as the next answer, so the connection they came on
  // is not used again.
  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabJUNK");
  peer_.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "ab");
  EXPECT_EQ(client_.GetPage(peer_.Url("/")), "ok");
  EXPECT_EQ(ConnectionsOfRequests(), (std::vector<int>{0, 1}));
}

TEST_F(HttpClientTest, ARedirectBodyIsDiscardedWithTheShortWait) {
  // The two waits are far apart, so finishing within 2 seconds is possible only if the short one
  // applies to the redirect's body.
  HttpClient client{Limits{.read_wait = 5s, .discard_wait = 200ms}};
  peer_.Script(
      Reply("HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 100\r\n\r\npart").Stall(5s));
  peer_.Script(kOk);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.GetPage(peer_.Url("/")), "ok");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // 96 of the 100 bytes never came, so the first connection cannot be used again and the next
  // request opens another.
  EXPECT_EQ(ConnectionsOfRequests(), (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace vkprobe::http

namespace vkprobe::http {
namespace {

// The bytes go out again as they were, though the cookies the first answer set would change a
// new request, on a connection of their own, as a call of their own; a redirect answer ends
// the call and a failing status fails it, both journaled.
TEST_F(HttpClientTest, AResendPutsTheSameBytesOnTheWireAsANewCall) {
  client_.CustomHeaders.SetText(std::string(kSessionLine) + "1");
  std::vector<std::string> lines = {"method=wall.post", "message=" + std::string(300000, 'x'),
                                    "text=a b&c"};
  // Keep-alive leaves the post's connection open for use, so the new connection of the first
  // resend comes from the resend itself.
  peer_.Script(
      "HTTP/1.1 200 OK\r\nSet-Cookie: remixsid=2; path=/\r\nConnection: keep-alive\r\n"
      "Content-Length: 2\r\n\r\nok");
  client_.PostForm(peer_.Url("/api.php"), lines);
  // A copy, so the resends do not depend on what the journal does with its own hop.
  const Hop first = client_.Journal().Hops().back();

  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nagain");
  EXPECT_EQ(client_.Resend(first), "again");
  peer_.Script("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
  // The redirect is not followed: its empty body is the result, and the next request the peer sees
  // is the next resend.
  EXPECT_EQ(client_.Resend(first), "");
  peer_.Script("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(ErrorOf([&] { client_.Resend(first); }), "HTTP/1.1 500 Internal Server Error");

  ASSERT_EQ(peer_.Requests().size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(peer_.Request(i), peer_.Request(0)) << i;
  EXPECT_EQ(ConnectionsOfRequests(), (std::vector<int>{0, 1, 2, 3}));

  const std::deque<Hop>& hops = client_.Journal().Hops();
  ASSERT_EQ(hops.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Each resend takes the next call number, so the journal shows it as a call of its own and not
    // as another hop of the post.
    EXPECT_EQ(hops[i].call, first.call + i);
    EXPECT_EQ(hops[i].method, "POST");
    EXPECT_EQ(hops[i].url, first.url);
    EXPECT_EQ(hops[i].request, first.request);
    EXPECT_EQ(hops[i].head_size, first.head_size);
    EXPECT_EQ(hops[i].form_lines, first.form_lines);
    EXPECT_EQ(hops[i].bytes_sent, first.request.size());
    EXPECT_FALSE(hops[i].followed_as_redirect);
  }
  EXPECT_EQ(hops[1].body, "again");
  EXPECT_EQ(hops[2].Final()->status, 302);
  EXPECT_EQ(hops[3].error, "HTTP/1.1 500 Internal Server Error");
}

// In a full journal the resent hop is the oldest, which the new hop pushes out while the resend
// still holds it.
TEST_F(HttpClientTest, AResendOfTheHopTheNewOnePushesOut) {
  std::vector<std::string> lines = {"method=getProfiles", "uids=1"};
  peer_.Script(kOk);
  client_.PostForm(peer_.Url("/api.php"), lines);
  // The post already holds one place, so counting from 1 fills the journal exactly and leaves the
  // post at the front.
  for (std::size_t i = 1; i < Journal::kMaxHops; ++i) {
    peer_.Script(kOk);
    client_.GetPage(peer_.Url("/"));
  }
  // A reference to the journal's own hops, so the checks after the resend see the changed journal.
  const std::deque<Hop>& hops = client_.Journal().Hops();
  ASSERT_EQ(hops.size(), Journal::kMaxHops);
  ASSERT_EQ(hops.front().method, "POST");
  peer_.Script(kOk);
  EXPECT_EQ(client_.Resend(hops.front()), "ok");
  ASSERT_EQ(hops.size(), Journal::kMaxHops);
  EXPECT_EQ(hops.front().method, "GET");
  EXPECT_EQ(hops.back().request, peer_.Request(0));
  // The requests before the resend have the indexes 0 to kMaxHops - 1, so this index is the resend
  // itself.
  EXPECT_EQ(peer_.Request(Journal::kMaxHops), peer_.Request(0));
}

}  // namespace
}  // namespace vkprobe::http
