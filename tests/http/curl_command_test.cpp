// The copied curl command on the wire: real curl, run by bash, sends exactly the bytes the
// client sent, for the client's own requests (bodies of every byte value among them) and for
// requests curl has defaults for; a hop that curl cannot repeat has no command.
#include "http/curl_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "error.h"
#include "http/http_client.h"
#include "run_process.h"
#include "scripted_peer.h"
#include "text/text.h"

namespace vkprobe::http {
namespace {

using namespace std::string_literals;

constexpr char kOk[] = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

// A hop as the client would have filled it in for `request` sent to `origin`.
Hop HopOf(const std::string& origin, const std::string& request) {
  Hop hop;
  hop.request = request;
  // The view `head` stops 2 bytes short of head_size, so it leaves out the blank line. For "GET /
  // HTTP/1.0" with nothing after it, the find gives 14, head_size is 18 and the view holds 16
  // bytes, the request line with its CR LF. The loop below can then take whole lines until nothing
  // is left. The request must contain a blank line, or the find gives npos and the sizes are
  // meaningless.
  hop.head_size = request.find("\r\n\r\n") + 4;
  std::string_view head(request.data(), hop.head_size - 2);
  std::string_view line = head.substr(0, head.find("\r\n"));
  hop.method = line.substr(0, line.find(' '));
  hop.version = line.substr(line.rfind(' ') + 1);
  // The method ends at the first space and the version starts after the last one, so a target may
  // hold spaces itself. "GET /a b HTTP/1.1" is 17 long; 17 - 3 - 8 less the two separating spaces
  // leaves 4, "/a b".
  hop.target =
      line.substr(hop.method.size() + 1, line.size() - hop.method.size() - hop.version.size() - 2);
  hop.url = origin + hop.target;
  head.remove_prefix(line.size() + 2);
  while (!head.empty()) {
    line = head.substr(0, head.find("\r\n"));
    head.remove_prefix(line.size() + 2);
    const std::size_t colon = line.find(':');
    // A line without a colon becomes a name with an empty value. Leading spaces are dropped below,
    // so "X:y" and "X:  y" give the same pair and differ only in hop.request.
    std::string_view value = colon == line.npos ? "" : line.substr(colon + 1);
    while (value.starts_with(' ')) value.remove_prefix(1);
    hop.request_headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  return hop;
}

class CurlCommandTest : public ::testing::Test {
 protected:
  // Runs `command` and returns the request that reached the peer.
  std::string SentByCurl(const std::string& command) {
    const std::size_t before = peer_.Requests().size();
    peer_.Script(test::Reply(kOk).Close());
    // On standard input, as a paste into a shell: a command of 128 KiB or more is too long
    // for "bash -c".
    const test::ProcessResult run = test::RunProcess({"bash"}, {{"PATH", std::getenv("PATH")}},
                                                     command + " --silent --output /dev/null\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(peer_.WaitForRequests(before + 1));
    return peer_.Request(before);
  }

  test::ScriptedPeer peer_;
};

TEST_F(CurlCommandTest, TheClientsOwnRequestsGoOutUnchanged) {
  HttpClient client;
  // The quotes, the dollar sign and the backticks would be expanded or would end a string if the
  // command did not quote them for bash.
  client.CustomHeaders.SetText("Cookie: remixchk=5;remixlang=0;remixsid=s'1\"$HOME`id`");
  peer_.Script(kOk);
  // The last line needs the s suffix: as a plain literal it would end at its NUL. The name goes
  // out raw, so the NUL reaches the body.
  std::vector<std::string> lines = {"method=getProfiles", "q=Привет мир&+=", "name with space=1",
                                    "ctl\x01=\x02", "n\0ame=1"s};
  client.PostForm(peer_.Url("/api.php"), lines);
  peer_.Script(kOk);
  client.GetPage(peer_.Url("/"));
  ASSERT_TRUE(peer_.WaitForRequests(2));

  const auto hops = client.Journal().Hops();
  ASSERT_EQ(hops.size(), 2u);
  // The peer holds the client's requests at 0 and 1. The replays are added behind them, at 2 and
  // 3, so Request(i) keeps naming the client's own.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Checked first, since a replay proves nothing if the journal's bytes are not those that
    // reached the peer.
    ASSERT_EQ(hops[i].request, peer_.Request(i));
    const std::string command = CurlCommand(hops[i]);
    EXPECT_EQ(SentByCurl(command), hops[i].request) << command;
  }
}

// Form lines of random bytes, every value from 0 to 255 among them: names and lines without
// "=" go out raw, so the body holds NUL and every other byte.
TEST_F(CurlCommandTest, BodiesOfEveryByteValue) {
  // The fixed seed gives the same lines on each run, so a failing round can be repeated.
  std::mt19937 random(20261222);
  HttpClient client;
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines(1 + random() % 4);
    for (std::string& line : lines) {
      line.resize(random() % 40);
      for (char& c : line) c = static_cast<char>(random() % 256);
    }
    // Random lines may miss a value, so round 0 lists all 256. The "x" at either end keeps the NUL
    // and the other low bytes away from the ends of the text, where the form encoder trims spaces
    // and control bytes.
    if (round == 0) lines = {"x" + every_byte + "x"};
    peer_.Script(kOk);
    client.PostForm(peer_.Url("/api.php"), lines);
    client.Disconnect();
    // Until the round ends only curl sends requests, so the journal does not change under this
    // reference.
    const Hop& hop = client.Journal().Hops().back();
    const std::string command = CurlCommand(hop);
    EXPECT_EQ(SentByCurl(command), hop.request) << command;
    EXPECT_EQ(text::Utf8ToAnsi(command), command);
  }
}

// Linux takes no argument of 128 KiB or more: a body up to one byte below goes as an
// argument, one from there on on standard input, up to the largest a parameter file gives.
TEST_F(CurlCommandTest, BodiesOnBothSidesOfTheArgumentBound) {
  HttpClient client;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{131'071}, std::size_t{131'072}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    std::vector<std::string> lines;
    if (size > 0) lines = {"a" + std::string(size - 1, 'x')};
    peer_.Script(kOk);
    client.PostForm(peer_.Url("/api.php"), lines);
    client.Disconnect();
    const Hop& hop = client.Journal().Hops().back();
    ASSERT_EQ(hop.request.size() - hop.head_size, size);
    const std::string command = CurlCommand(hop);
    EXPECT_EQ(command.starts_with("printf "), size > 131'071);
    EXPECT_EQ(SentByCurl(command), hop.request);
  }
}

TEST_F(CurlCommandTest, CurlsOwnDefaultsAreClearedAndOddBytesSurvive) {
  // The port differs between runs, and the comparison is byte for byte, so the Host line is built
  // from the peer's actual port.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(peer_.Port()) + "\r\n";
  // Content-Length is written by hand and must match the body in a new case: "@/etc/hostname" is
  // 14 bytes. That body also checks that curl sends the text itself, as --data-binary takes a
  // leading @ for a file to read.
  const struct {
    const char* what;
    std::string request;
  } cases[] = {
      {"no Host, User-Agent, Accept or Content-Type; a body that starts with @",
       "POST /x HTTP/1.0\r\nContent-Length: 14\r\n\r\n@/etc/hostname"},
      {"an empty form", "POST /api.php HTTP/1.0\r\nContent-Length: 0\r\n" + host + "\r\n"},
      {"a target curl would rewrite, an empty header, shell characters",
       "GET /a b/../[x]{y}?q=\xD0\xBF%zz HTTP/1.1\r\nX-Empty:\r\n" + host +
           "X-Quote: it's \"q\" $HOME `id` \\\r\n\r\n"},
      {"control bytes and quotes in the body over HTTP/1.1",
       "POST /p HTTP/1.1\r\nContent-Length: 9\r\n\r\na=\x01'\\\n\x7f\"b"},
      {"bytes that are not UTF-8 in a header and the body",
       "POST /p HTTP/1.0\r\nCookie: remixsid=\xFF\xD0\r\nContent-Length: 6\r\n" + host +
           "\r\nq=\xE9\xD0\xBF."},
      {"a NUL, a per cent sign and a backslash in a body that starts with @",
       "POST /p HTTP/1.0\r\nContent-Length: 9\r\n" + host + "\r\n@\0%d\\0'\xFF\n"s},
      {"a redirected form post turned GET",
       "GET /next HTTP/1.0\r\nConnection: keep-alive\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\n" +
           host + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The origin is passed without a path because HopOf appends the target to it.
    const std::string command = CurlCommand(HopOf(peer_.Url(""), c.request));
    EXPECT_EQ(SentByCurl(command), c.request) << command;
    // The command goes through the clipboard as text, which keeps only well-formed UTF-8.
    EXPECT_EQ(text::Utf8ToAnsi(command), command);
  }
}

TEST(CurlCommand, ReadsAsTheRequest) {
  // The empty "Host:" is expected although the request has a Host line, which follows at its own
  // place among the headers. Nothing else is cleared here, since the request brings its own
  // User-Agent, Accept, Content-Type and Content-Length.
  EXPECT_EQ(CurlCommand(HopOf("http://h:8080",
                              "POST /api.php HTTP/1.0\r\nContent-Type: x\r\nContent-Length: 3\r\n"
                              "Host: h:8080\r\nAccept: */*\r\nUser-Agent: u\r\n\r\na=1")),
            "curl --http1.0 \\\n  'http://h:8080/api.php' \\\n  -H 'Host:' \\\n"
            "  -H 'Content-Type: x' \\\n  -H 'Content-Length: 3' \\\n  -H 'Host: h:8080' \\\n"
            "  -H 'Accept: */*' \\\n  -H 'User-Agent: u' \\\n  --data-binary 'a=1'");
  // A NUL cannot be part of an argument, so the body is piped through printf and read with @-. The
  // per cent sign (045), the backslash (134) and the quote (047) are written in octal because
  // printf or the shell would interpret them. With no headers in the request, all five defaults
  // are cleared.
  EXPECT_EQ(CurlCommand(HopOf("http://h", "POST / HTTP/1.0\r\n\r\na\0%\\'\x01\xFF"s)),
            "printf 'a\\000\\045\\134\\047\\001\\377' | curl --http1.0 \\\n  'http://h/' \\\n"
            "  -H 'Host:' \\\n  -H 'User-Agent:' \\\n  -H 'Accept:' \\\n  -H 'Content-Type:' \\\n"
            "  -H 'Content-Length:' \\\n  --data-binary @-");
}

// Nothing sent, a NUL where no argument can carry it, or a header line curl would change: no
// command, and the reason.
TEST(CurlCommand, NoneWhereCurlCannotSendTheBytes) {
  Hop unsent;
  unsent.method = "GET";
  unsent.url = "https://h/";
  std::vector<Hop> hops = {unsent};
  // The heads lack the blank line, which is added when the hop is built. "X: " with nothing after
  // the space is refused, while the "X-Empty:" of the earlier test is accepted. "@file: x" would
  // make curl read headers from a file.
  for (const std::string& head :
       {"GET / HTTP/1.1\r\nCookie: a\0b\r\n"s, "GET /a\0b HTTP/1.1\r\n"s,
        "GET / HTTP/1.1\r\nX:y\r\n"s, "GET / HTTP/1.1\r\nX:  y\r\n"s, "GET / HTTP/1.1\r\nX: \r\n"s,
        "GET / HTTP/1.1\r\nNo colon\r\n"s, "GET / HTTP/1.1\r\n@file: x\r\n"s,
        "GET / HTTP/1.1\r\n: x\r\n"s}) {
    hops.push_back(HopOf("http://h", head + "\r\n"));
  }
  for (const Hop& hop : hops) {
    SCOPED_TRACE(hop.request);
    const std::optional<std::string> why = WhyNoCurlCommand(hop);
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->starts_with("No curl command: ")) << *why;
    try {
      // CurlCommand must throw for the same hops, with the same text as WhyNoCurlCommand; reaching
      // the next line means that it returned a command.
      CurlCommand(hop);
      ADD_FAILURE() << "a command";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), *why);
    }
  }
  EXPECT_EQ(*WhyNoCurlCommand(unsent), "No curl command: this hop sent no request");
}

}  // namespace
}  // namespace vkprobe::http
