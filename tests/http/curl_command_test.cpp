// The copied curl command on the wire: real curl, run by bash, sends exactly the bytes the
// client sent, for the client's own requests and for requests curl has defaults for.
#include "http/curl_command.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "http/http_client.h"
#include "run_process.h"
#include "scripted_peer.h"
#include "text/text.h"

namespace vkprobe::http {
namespace {

constexpr char kOk[] = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

class CurlCommandTest : public ::testing::Test {
 protected:
  // Runs `command` and returns the request that reached the peer.
  std::string SentByCurl(const std::string& command) {
    const std::size_t before = peer_.Requests().size();
    peer_.Script(test::Reply(kOk).Close());
    const test::ProcessResult run = test::RunProcess(
        {"bash", "-c", command + " --silent --output /dev/null"}, {{"PATH", std::getenv("PATH")}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(peer_.WaitForRequests(before + 1));
    return peer_.Request(before);
  }

  test::ScriptedPeer peer_;
};

TEST_F(CurlCommandTest, TheClientsOwnRequestsGoOutUnchanged) {
  HttpClient client;
  client.CustomHeaders.SetText("Cookie: remixchk=5;remixlang=0;remixsid=s'1\"$HOME`id`");
  peer_.Script(kOk);
  std::vector<std::string> lines = {"method=getProfiles", "q=Привет мир&+=", "name with space=1",
                                    "ctl\x01=\x02"};
  client.PostForm(peer_.Url("/api.php"), lines);
  peer_.Script(kOk);
  client.GetPage(peer_.Url("/"));
  ASSERT_TRUE(peer_.WaitForRequests(2));

  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::string sent = peer_.Request(i);
    const std::string command = CurlCommand(peer_.Url(i == 0 ? "/api.php" : "/"), sent);
    EXPECT_EQ(SentByCurl(command), sent) << command;
  }
}

TEST_F(CurlCommandTest, CurlsOwnDefaultsAreClearedAndOddBytesSurvive) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(peer_.Port()) + "\r\n";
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
      {"a redirected form post turned GET",
       "GET /next HTTP/1.0\r\nConnection: keep-alive\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\n" +
           host + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command = CurlCommand(peer_.Url("/ignored"), c.request);
    EXPECT_EQ(SentByCurl(command), c.request) << command;
    // The command goes through the clipboard as text, which keeps only well-formed UTF-8.
    EXPECT_EQ(text::Utf8ToAnsi(command), command);
  }
}

TEST(CurlCommand, ReadsAsTheRequest) {
  EXPECT_EQ(CurlCommand("http://h:8080/api.php",
                        "POST /api.php HTTP/1.0\r\nContent-Type: x\r\nContent-Length: 3\r\n"
                        "Host: h:8080\r\nAccept: */*\r\nUser-Agent: u\r\n\r\na=1"),
            "curl --http1.0 \\\n  'http://h:8080/api.php' \\\n  -H 'Host:' \\\n"
            "  -H 'Content-Type: x' \\\n  -H 'Content-Length: 3' \\\n  -H 'Host: h:8080' \\\n"
            "  -H 'Accept: */*' \\\n  -H 'User-Agent: u' \\\n  --data-binary 'a=1'");
}

}  // namespace
}  // namespace vkprobe::http
