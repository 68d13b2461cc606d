// Hostile peers against the client: silence, drips, endless and oversized header blocks and
// bodies, broken chunks, resets, a redirect loop across two hosts, cookie floods and NUL bytes.
// Each call ends in the outcome its row states, long before the peer would give up, and the
// client then serves the next call normally. Every hop's copied curl command, run by bash,
// sends the hop's request bytes again.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "error.h"
#include "http/curl_command.h"
#include "http/http_client.h"
#include "run_process.h"
#include "scripted_peer.h"

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::Reply;
using test::ScriptedPeer;

constexpr char kSessionCookie[] = "remixchk=5;remixlang=0;remixsid=s1d";
constexpr char kHead[] = "HTTP/1.1 200 OK\r\n";
constexpr char kChunked[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
// Hostile peers stall this long; a call that waits for them to go on has hung.
constexpr auto kForever = 30s;
// A call that outlives its deadline by this much has hung.
constexpr auto kHangMargin = 4s;
constexpr Limits kShortWaits{
    .read_wait = 200ms, .discard_wait = 100ms, .send_wait = 200ms, .call_deadline = 1s};
constexpr auto kRoomyDeadline = std::chrono::milliseconds(20s);

// Scripts the peer the call goes to, and the other host of a redirect loop.
using Script = std::function<void(ScriptedPeer& first, ScriptedPeer& second)>;

Script Answer(const Reply& reply) {
  return [reply](ScriptedPeer& first, ScriptedPeer&) { first.Script(reply); };
}

// Lines 0 to count - 1, each `make(i)` and CR LF.
std::string Lines(int count, const std::function<std::string(int)>& make) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += make(i) + "\r\n";
  return lines;
}

// `make(i)` for i from 0 to count - 1, joined as the store joins the cookies of a Cookie line.
std::string Joined(int count, const std::function<std::string(int)>& make) {
  std::string joined;
  for (int i = 0; i < count; ++i) joined += (i ? "; " : "") + make(i);
  return joined;
}

// A 200 answer whose header lines, Content-Length included, hold `bytes` bytes without their
// line ends, in lines of at most 16000 bytes.
std::string HeaderBytes(std::size_t bytes) {
  constexpr std::string_view kLength = "Content-Length: 2";
  constexpr std::string_view kName = "X-Big: ";
  constexpr std::size_t kLine = 16000;
  std::string answer = kHead;
  for (std::size_t left = bytes - kLength.size(); left > 0;) {
    const std::size_t line = std::min(left, kLine);
    answer.append(kName).append(line - kName.size(), 'b').append("\r\n");
    left -= line;
  }
  return answer.append(kLength).append("\r\n\r\nok");
}

std::string Redirect(const std::string& url) {
  return "HTTP/1.1 302 Found\r\nLocation: " + url + "\r\nContent-Length: 0\r\n\r\n";
}

// 1 MiB chunks, more than the body limit holds, and no last chunk.
Reply EndlessChunks() {
  const std::string chunk = "100000\r\n" + std::string(std::size_t{1} << 20, 'x') + "\r\n";
  std::string bytes = kChunked;
  bytes.reserve(bytes.size() + 65 * chunk.size());
  for (int i = 0; i < 65; ++i) bytes += chunk;
  return Reply(std::move(bytes)).Stall(kForever);
}

// The value of a request's Cookie line; "(none)" without one.
std::string CookieLine(const std::string& request) {
  constexpr std::string_view kName = "\r\nCookie: ";
  std::size_t at = request.find(kName);
  if (at == std::string::npos) return "(none)";
  at += kName.size();
  return request.substr(at, request.find("\r\n", at) - at);
}

struct Hostile {
  const char* name;
  Script script;
  // The call's message, "{second}" standing for the second peer's URL; empty when the call
  // succeeds.
  std::string error = {};
  std::string result = {};  // the call's result when it succeeds
  bool form_post = false;   // the call is a form post of the session, not a page request
  // The next call goes to a well-behaved peer on the same host, with the same session line.
  std::string next_cookie = kSessionCookie;
  std::size_t requests_at_first = 1;
  std::size_t requests_at_second = 0;
  // The whole call's deadline. A row that must reach a size bound gets room to read 64 MiB in
  // a Debug build under load, so that the bound, not the clock, ends it.
  std::chrono::milliseconds call_deadline = kShortWaits.call_deadline;
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }

const Hostile kCases[] = {
    {.name = "accepts and never answers",
     .script = Answer(Reply().Stall(kForever)),
     .error = "Socket Error # 10060\r\nConnection timed out."},
    // Each gap is well within the wait; all of them together are not.
    {.name = "drips the status line",
     .script = Answer(Reply().Drip(kHead, 20ms).Send("Content-Length: 2\r\n\r\nok")),
     .result = "ok"},
    // Each gap is within the wait again, but the call's deadline comes first.
    {.name = "drips a body past the call's deadline",
     .script =
         Answer(Reply(kHead + "Content-Length: 100\r\n\r\n"s).Drip(std::string(100, 'd'), 20ms)),
     .error = "Socket Error # 10060\r\nConnection timed out."},
    // The header block's bounds: 1000 lines and 256 KiB, the line ends not counted.
    {.name = "1000 header lines",
     .script = Answer(kHead + Lines(999, [](int) { return "X-Line: 1"; }) +
                      "Content-Length: 2\r\n\r\nok"),
     .result = "ok"},
    {.name = "1001 header lines",
     .script = Answer(kHead + Lines(1000, [](int) { return "X-Line: 1"; }) +
                      "Content-Length: 2\r\n\r\nok"),
     .error = "Max header size exceeded."},
    {.name = "256 KiB of header lines",
     .script = Answer(HeaderBytes(std::size_t{256} * 1024)),
     .result = "ok"},
    {.name = "256 KiB and one byte of header lines",
     .script = Answer(HeaderBytes(std::size_t{256} * 1024 + 1)),
     .error = "Max header size exceeded."},
    {.name = "endless header lines",
     .script =
         Answer(Reply(kHead + Lines(5000, [](int) { return "X-Endless: 1"; })).Stall(kForever)),
     .error = "Max header size exceeded."},
    {.name = "a header continued without end",
     .script = Answer(
         Reply(kHead + "X-A: 1\r\n"s + Lines(5000, [](int) { return " more"; })).Stall(kForever)),
     .error = "Max header size exceeded."},
    {.name = "endless interim answers",
     .script = Answer(
         Reply(Lines(2000, [](int) { return "HTTP/1.1 100 Continue\r\n"; })).Stall(kForever)),
     .error = "Max header size exceeded."},
    // The continuation's own leading blanks go; one space joins it to the value.
    {.name = "a header value continued on a second line",
     .script = Answer(kHead + "Set-Cookie: a=b \r\n \t c d\r\nContent-Length: 2\r\n\r\nok"s),
     .result = "ok",
     .next_cookie = "a=b c d"},
    // Only spaces are trimmed off a value: the tab stays, and a cookie holding it is dropped.
    {.name = "a tab after a cookie",
     .script =
         Answer(kHead + "Set-Cookie: t=1\t\r\nSet-Cookie: s=2 \r\nContent-Length: 2\r\n\r\nok"s),
     .result = "ok",
     .next_cookie = "s=2"},
    {.name = "a header line of 16385 bytes",
     .script =
         Answer(Reply(kHead + "X-Long: "s + std::string(16385 - 9, 'a') + "\r\n").Stall(kForever)),
     .error = "Max line length exceeded."},
    {.name = "a header block past 256 KiB",
     .script =
         Answer(Reply(kHead + Lines(17, [](int) { return "X-Big: " + std::string(16000, 'b'); }))
                    .Stall(kForever)),
     .error = "Max header size exceeded."},
    {.name = "an endless chunked body",
     .script = [](ScriptedPeer& first, ScriptedPeer&) { first.Script(EndlessChunks()); },
     .error = "Answer too large.",
     .call_deadline = kRoomyDeadline},
    {.name = "a chunk larger than what follows, then close",
     .script = Answer(Reply(kChunked + "1000\r\nnot that much"s).Close()),
     .error = "Connection Closed Gracefully."},
    {.name = "a reset in a body",
     .script = Answer(Reply(kHead + "Content-Length: 100\r\n\r\nhalf"s).Reset()),
     .error = "Socket Error # 10054\r\nConnection reset by peer."},
    {.name = "a reset in a chunked body",
     .script = Answer(Reply(kChunked + "10\r\nhalf"s).Reset()),
     .error = "Socket Error # 10054\r\nConnection reset by peer."},
    // The 15th redirect answer ends the call; the session line goes to its own host only.
    {.name = "a Location loop across two hosts",
     .script =
         [](ScriptedPeer& first, ScriptedPeer& second) {
           for (int i = 0; i < 8; ++i) first.Script(Redirect(second.Url("/b")));
           for (int i = 0; i < 7; ++i) second.Script(Redirect(first.Url("/a")));
         },
     .requests_at_first = 8,
     .requests_at_second = 7},
    // A bare CR in a request line splits it for some servers and proxies.
    {.name = "a Location that would smuggle a request",
     .script = Answer("HTTP/1.1 302 Found\r\nLocation: /a\rX-Injected: 1\r\rGET /evil\r\n"
                      "Content-Length: 0\r\n\r\n"),
     .error = "Invalid redirect location."},
    {.name = "a redirect of the post to another host",
     .script =
         [](ScriptedPeer& first, ScriptedPeer& second) {
           first.Script("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + second.Url("/b") +
                        "\r\nContent-Length: 0\r\n\r\n");
         },
     .error = "Redirect to another host refused: {second}/b",
     .form_post = true},
    {.name = "a thousand cookies in one answer",
     .script = Answer(kHead +
                      Lines(999, [](int i) { return "Set-Cookie: c" + std::to_string(i) + "=1"; }) +
                      "Content-Length: 2\r\n\r\nok"),
     .result = "ok",
     // A domain holds 50; the ones used least recently make room.
     .next_cookie = Joined(50, [](int i) { return "c" + std::to_string(949 + i) + "=1"; })},
    {.name = "thousands of cookies over two redirects",
     .script =
         [](ScriptedPeer& first, ScriptedPeer&) {
           // With Location and Content-Length, 998 cookies fill a block's 1000 lines.
           for (char prefix : {'a', 'b', 'c'}) {
             first.Script((prefix == 'c' ? kHead : "HTTP/1.1 302 Found\r\nLocation: /next\r\n"s) +
                          Lines(998,
                                [prefix](int i) {
                                  return "Set-Cookie: "s + prefix + std::to_string(i) + "=1";
                                }) +
                          "Content-Length: 2\r\n\r\nok");
           }
         },
     .result = "ok",
     .next_cookie = Joined(50, [](int i) { return "c" + std::to_string(948 + i) + "=1"; }),
     .requests_at_first = 3},
    // 100 interim blocks of 999 cookies each, then a 200: the first block spends the answer's
    // header budget, so the second fails it.
    {.name = "a hundred interim blocks of a thousand cookies",
     .script =
         [](ScriptedPeer& first, ScriptedPeer&) {
           std::string blocks;
           for (int block = 0; block < 100; ++block) {
             blocks += "HTTP/1.1 100 Continue\r\n" +
                       Lines(999,
                             [block](int i) {
                               return "Set-Cookie: b" + std::to_string(block) + "x" +
                                      std::to_string(i) + "=1";
                             }) +
                       "\r\n";
           }
           first.Script(Reply(blocks + kOk).Stall(kForever));
         },
     .error = "Max header size exceeded.",
     .next_cookie = Joined(50, [](int i) { return "b0x" + std::to_string(949 + i) + "=1"; })},
    {.name = "huge cookie values",
     .script = Answer(kHead +
                      Lines(15,
                            [](int i) {
                              return "Set-Cookie: h" + std::to_string(i) + "=" +
                                     std::string(16000, 'v');
                            }) +
                      "Content-Length: 2\r\n\r\nok"),
     .result = "ok",
     // Each is larger than a cookie may be, so the caller's line goes out.
     .next_cookie = kSessionCookie},
    // The block fails before any of its cookies is stored.
    {.name = "a cookie flood past the header limit",
     .script =
         Answer(Reply(kHead +
                      Lines(5000, [](int i) { return "Set-Cookie: f" + std::to_string(i) + "=1"; }))
                    .Stall(kForever)),
     .error = "Max header size exceeded."},
    // A cookie holding a NUL would go out inside the request's Cookie line, so it is dropped.
    {.name = "NUL bytes in headers and body",
     .script = Answer(kHead + "X-Nul: a\0b\r\nSet-Cookie: n=a\0b\r\nSet-Cookie: good=1\r\n"s +
                      "Content-Length: 10\r\n\r\n\0nul\0\xff\xfe\xc3(\0"s),
     .result = "\0nul\0\xff\xfe\xc3(\0"s,
     .next_cookie = "good=1"},
    // A 1xx, 204 or 304 has no body whatever it says; waiting for one would run out the wait.
    {.name = "a 304 that announces a body",
     .script =
         Answer(Reply("HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n").Stall(kForever)),
     .error = "HTTP/1.1 304 Not Modified"},
    {.name = "a 101 that announces a body",
     .script = Answer(
         Reply("HTTP/1.1 101 Switching Protocols\r\nContent-Length: 10\r\n\r\n").Stall(kForever)),
     .error = "HTTP/1.1 101 Switching Protocols"},
    {.name = "a 204 that announces a body",
     .script =
         Answer(Reply("HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n").Stall(kForever)),
     .result = ""},
    {.name = "a status line cut short by the close",
     .script = Answer(Reply("HTTP/1.1 20").Close()),
     .error = "Connection Closed Gracefully."},
    {.name = "four empty lines before the status line",
     .script = Answer("\r\n\n\r\n\r\n"s + kOk),
     .result = "ok"},
    // The fifth is taken for the status line, so the call fails with that empty line as its
    // message, and the answer's own status line is read as a header.
    {.name = "five empty lines before the status line",
     .script = Answer("\r\n\n\r\n\r\n\r\n"s + kOk),
     .error = ""},
    // The waits are shortened to 200 ms: a stall within one goes on, one past it does not.
    {.name = "a stall just under the read wait",
     .script = Answer(Reply(kHead).Stall(100ms).Send("Content-Length: 2\r\n\r\nok")),
     .result = "ok"},
    {.name = "a stall just over the read wait",
     .script = Answer(Reply(kHead).Stall(300ms).Send("Content-Length: 2\r\n\r\nok")),
     .error = "Socket Error # 10060\r\nConnection timed out."},
    {.name = "a NUL in a failing status line",
     .script = Answer("HTTP/1.1 500 a\0b\r\nContent-Length: 0\r\n\r\n"s),
     .error = "HTTP/1.1 500 a\0b"s},
    {.name = "NUL bytes in a chunked body",
     .script = Answer(kChunked + "3\r\n\0\0\0\r\n2\r\n\0\xff\r\n0\r\n\r\n"s),
     .result = "\0\0\0\0\xff"s},
};

class HostilePeerTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePeerTest, EndsAsStatedAndTheNextCallWorks) {
  const Hostile& c = GetParam();
  ScriptedPeer first;
  ScriptedPeer second;
  Limits limits = kShortWaits;
  limits.call_deadline = c.call_deadline;
  HttpClient client(limits);
  client.CustomHeaders.SetText("Cookie: "s + kSessionCookie);
  c.script(first, second);

  std::string result;
  std::string error;
  auto start = std::chrono::steady_clock::now();
  try {
    std::vector<std::string> lines = {"sid=s1d"};
    result = c.form_post ? client.PostForm(first.Url("/api.php"), lines)
                         : client.GetPage(first.Url("/"));
  } catch (const Error& e) {
    error = e.Message();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, c.call_deadline + kHangMargin);
  std::string expected_error = c.error;
  if (std::size_t at = expected_error.find("{second}"); at != std::string::npos) {
    expected_error.replace(at, 8, second.Url(""));
  }
  EXPECT_EQ(error, expected_error);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(first.Requests().size(), c.requests_at_first);
  EXPECT_EQ(second.Requests().size(), c.requests_at_second);
  for (const test::Recorded& request : second.Requests()) {
    EXPECT_EQ(request.bytes.find("remixsid"), std::string::npos) << request.bytes;
  }

  // Each hop's command against a peer of its own, which answers at once.
  const std::deque<Hop> hops = client.Journal().Hops();
  ScriptedPeer repeat;
  for (std::size_t i = 0; i < hops.size(); ++i) {
    SCOPED_TRACE(hops[i].url);
    Hop moved = hops[i];
    moved.url = repeat.Url("") + moved.target;
    const std::string command = CurlCommand(moved);
    repeat.Script(Reply(kOk).Close());
    const test::ProcessResult run =
        test::RunProcess({"bash", "-c", command + " --silent --max-time 5 --output /dev/null"},
                         {{"PATH", std::getenv("PATH")}});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(repeat.WaitForRequests(i + 1));
    EXPECT_EQ(repeat.Request(i), hops[i].request) << command;
  }

  ScriptedPeer after;
  after.Script(kOk);
  EXPECT_EQ(client.GetPage(after.Url("/")), "ok");
  EXPECT_EQ(CookieLine(after.Request(0)), c.next_cookie);
}

INSTANTIATE_TEST_SUITE_P(Peers, HostilePeerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace vkprobe::http
