// The client's journal on the wire: each hop holds exactly what went out and what came back,
// with its structure, under the call it belongs to; failed hops keep their message and what
// they were about to send, and the journal stays within its bounds.
#include "http/journal.h"

#include <gtest/gtest.h>

#include "error.h"
#include "http/http_client.h"
#include "scripted_peer.h"

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ScriptedPeer;

// The head is 38 bytes and the body 2, so 40 arrive in all; the size checks below rest on that
// split.
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Runs a client against a scripted peer on the loopback address. Each test gets a fresh pair, so
// serials and call numbers start at 1 again, and answers are scripted before the request that
// consumes them.
class JournalTest : public ::testing::Test {
 protected:
  const std::deque<Hop>& Hops() { return client_.Journal().Hops(); }

  ScriptedPeer peer_;
  // Declared after peer_, so it is destroyed first, while the peer it talks to still exists. The
  // 300ms read wait is what the stalled answer below has to outlast.
  HttpClient client_{Limits{.read_wait = 300ms, .discard_wait = 200ms}};
};

TEST_F(JournalTest, AFormPostAndItsRedirectAreTwoRecordsOfTheExactBytes) {
  client_.CustomHeaders.SetText("Cookie: remixsid=s1d");
  std::vector<std::string> lines = {"a=1 2", "b=3"};
  // Two header blocks precede the body, and the 307 status line ends in a bare LF on purpose, so
  // the parser meets both line ends within one answer.
  const std::string redirect =
      "HTTP/1.1 100 Continue\r\nSet-Cookie: c=1\r\n\r\n"
      "HTTP/1.1 307 Temporary Redirect\nLocation: /next\r\nContent-Length: 4\r\n\r\nskip";
  peer_.Script(redirect);
  peer_.Script(Reply(kOk).Close());
  std::vector<std::string> seen;
  // Runs once for each hop, so seen also gives the order in which the hops ended.
  client_.Journal().OnHopEnded([&](const Hop& hop) { seen.push_back(hop.url); });
  const auto before = std::chrono::system_clock::now();
  EXPECT_EQ(client_.PostForm(peer_.Url("/api.php"), lines), "ok");

  // ASSERT rather than EXPECT: it leaves the test here if the count is wrong, before the indexing
  // below could run past the end.
  ASSERT_EQ(Hops().size(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{peer_.Url("/api.php"), peer_.Url("/next")}));
  const Hop& first = Hops()[0];
  const Hop& second = Hops()[1];
  EXPECT_EQ(first.serial + 1, second.serial);
  EXPECT_EQ(first.call, 1u);
  EXPECT_EQ(second.call, 1u);
  // Following the redirect used up a serial but no call number: two hops, both under call 1, and 2
  // is next.
  EXPECT_EQ(client_.Journal().NextCall(), 2u);
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/api.php");
  EXPECT_EQ(first.version, "HTTP/1.0");
  EXPECT_EQ(first.request, peer_.Request(0));
  EXPECT_EQ(second.request, peer_.Request(1));
  // head_size is the offset at which the body starts, blank line included. The space became %20,
  // the equals signs stayed, and the lines were joined with an ampersand.
  EXPECT_EQ(first.request.substr(first.head_size), "a=1%202&b=3");
  EXPECT_TRUE(first.request.substr(0, first.head_size).ends_with("\r\n\r\n"));
  EXPECT_EQ(first.form_lines, (std::vector<std::string>{"a=1%202", "b=3"}));
  EXPECT_EQ(second.form_lines, first.form_lines);
  const std::string host = "127.0.0.1:" + std::to_string(peer_.Port());
  // Compared as an ordered list, so a header that moves fails just like one that changes.
  // Content-Length is 7 for a=1%202, 1 for the ampersand and 3 for b=3, hence 11.
  const std::vector<std::pair<std::string, std::string>> sent_headers = {
      {"Connection", "keep-alive"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Content-Length", "11"},
      {"Cookie", "remixsid=s1d"},
      {"Host", host},
      {"Accept", "text/html, */*"},
      {"Accept-Encoding", "identity"},
      {"User-Agent", "Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0"}};
  std::vector<std::pair<std::string, std::string>> headers;
  for (const Header& header : first.request_headers)
    headers.emplace_back(header.name, header.value);
  EXPECT_EQ(headers, sent_headers);
  EXPECT_EQ(first.bytes_sent, first.request.size());
  // Each block as it came, the interim one first, whatever line ends the peer used.
  ASSERT_EQ(first.blocks.size(), 2u);
  EXPECT_EQ(first.blocks[0].status_line, "HTTP/1.1 100 Continue");
  EXPECT_EQ(first.blocks[0].status, 100);
  EXPECT_EQ(first.blocks[0].reason, "Continue");
  EXPECT_EQ(first.blocks[0].version, "HTTP/1.1");
  ASSERT_EQ(first.blocks[0].headers.size(), 1u);
  EXPECT_EQ(first.blocks[0].headers[0].name, "Set-Cookie");
  EXPECT_EQ(first.blocks[0].headers[0].value, "c=1");
  // Compares addresses: Final() has to point into blocks, at the 307 and not at the interim 100.
  EXPECT_EQ(first.Final(), &first.blocks[1]);
  EXPECT_EQ(first.blocks[1].status, 307);
  EXPECT_EQ(first.blocks[1].reason, "Temporary Redirect");
  ASSERT_EQ(first.blocks[1].headers.size(), 2u);
  EXPECT_EQ(first.blocks[1].headers[0].value, "/next");
  EXPECT_EQ(first.body, "skip");
  EXPECT_EQ(first.bytes_received, redirect.size());
  // The head size spans both blocks; only the 4 bytes of skip are left out.
  EXPECT_EQ(first.answer_head_size, redirect.size() - 4);
  EXPECT_EQ(first.body_size, 4u);
  ASSERT_EQ(second.blocks.size(), 1u);
  EXPECT_EQ(second.blocks[0].status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(second.body, "ok");
  // HTTP/1.0 without keep-alive in the answer: each hop opened a connection of its own.
  ASSERT_TRUE(first.connected && first.sent && first.first_byte && first.last_byte);
  // These marks are time spans, not clock times, which is why the last one can be held against
  // duration.
  EXPECT_LE(*first.connected, *first.sent);
  EXPECT_LE(*first.sent, *first.first_byte);
  EXPECT_LE(*first.first_byte, *first.last_byte);
  EXPECT_LE(*first.last_byte, first.duration);
  ASSERT_TRUE(second.connected && second.sent && second.last_byte);
  EXPECT_LE(*second.last_byte, second.duration);
  // Going through std::string leaves out the terminating NUL, which sizeof would count: 40, not
  // 41.
  EXPECT_EQ(second.bytes_received, std::string(kOk).size());
  EXPECT_EQ(second.answer_head_size, std::string(kOk).size() - 2);
  EXPECT_EQ(first.error, "");
  EXPECT_GE(first.started, before);
  EXPECT_LE(first.started, second.started);
  EXPECT_LE(second.started, std::chrono::system_clock::now());
}

TEST_F(JournalTest, FailedHopsKeepTheirMessage) {
  peer_.Script("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
  // Promises 9 bytes, sends 4 and then stalls for 2s, well past the 300ms read wait, so the call
  // ends in a timeout.
  peer_.Script(Reply("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart").Stall(2s));
  EXPECT_THROW(client_.GetPage(peer_.Url("/a")), Error);
  EXPECT_THROW(client_.GetPage(peer_.Url("/b")), Error);
  EXPECT_THROW(client_.GetPage("https://127.0.0.1/"), Error);
  EXPECT_THROW(client_.GetPage("http://127.0.0.1:1/refused"), Error);
  EXPECT_THROW(client_.GetPage("http://u@127.0.0.1/"), Error);

  // One call each; the call whose URL could not be split has no hop, but its serial.
  ASSERT_EQ(Hops().size(), 4u);
  // Holds only because the call without a hop comes last; placed earlier, it would leave a gap in
  // the numbers.
  for (std::size_t i = 0; i < Hops().size(); ++i) EXPECT_EQ(Hops()[i].call, i + 1);
  EXPECT_EQ(client_.Journal().NextCall(), 6u);
  EXPECT_EQ(Hops()[0].error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(Hops()[0].Final()->status, 404);
  EXPECT_EQ(Hops()[0].body, "nope");
  EXPECT_EQ(Hops()[1].error, "Socket Error # 10060\r\nConnection timed out.");
  EXPECT_EQ(Hops()[1].request, peer_.Request(1));
  ASSERT_EQ(Hops()[1].blocks.size(), 1u);
  EXPECT_EQ(Hops()[1].blocks[0].status_line, "HTTP/1.1 200 OK");
  // The head had arrived and is kept as a block, but the 4 bytes of the unfinished body are not.
  EXPECT_EQ(Hops()[1].body, "");
  EXPECT_GE(Hops()[1].duration, 300ms);
  // Nothing could be sent there, and the hop says so.
  EXPECT_EQ(Hops()[2].error, "IOHandler value is not valid");
  EXPECT_EQ(Hops()[2].request, "");
  EXPECT_EQ(Hops()[2].url, "https://127.0.0.1/");
  // Refused: what it was about to send is there, and nothing else.
  const Hop& refused = Hops()[3];
  EXPECT_EQ(refused.error, "Socket Error # 10061\r\nConnection refused.");
  EXPECT_TRUE(refused.request.starts_with("GET /refused HTTP/1.1\r\n"));
  // A GET has no body, so the head is the whole request.
  EXPECT_EQ(refused.head_size, refused.request.size());
  EXPECT_FALSE(refused.request_headers.empty());
  EXPECT_FALSE(refused.connected || refused.sent || refused.first_byte || refused.last_byte);
  EXPECT_EQ(refused.bytes_sent, 0u);
  // With no answer there is no block to point to, so Final() gives null; check it before use on a
  // failed hop.
  EXPECT_EQ(refused.Final(), nullptr);
}

// Whether the client followed a hop as a redirect is its own decision, recorded: any status
// with a Location is followed, a 304 is not, nor a redirect whose target it refuses, nor the
// one at the call's redirect limit.
TEST_F(JournalTest, EachHopSaysWhetherTheClientFollowedItAsARedirect) {
  peer_.Script("HTTP/1.1 201 Created\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n");
  peer_.Script(kOk);
  EXPECT_EQ(client_.GetPage(peer_.Url("/created")), "ok");
  peer_.Script(Reply("HTTP/1.1 304 Not Modified\r\n\r\n").Close());
  EXPECT_THROW(client_.GetPage(peer_.Url("/cached")), Error);
  std::vector<std::string> lines = {"a=1"};
  peer_.Script("HTTP/1.1 307 Moved\r\nLocation: http://localhost:1/\r\nContent-Length: 0\r\n\r\n");
  EXPECT_THROW(client_.PostForm(peer_.Url("/api.php"), lines), Error);
  for (int i = 0; i < 15; ++i) {
    peer_.Script("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
  }
  EXPECT_EQ(client_.GetPage(peer_.Url("/loop")), "");

  ASSERT_EQ(Hops().size(), 2u + 1u + 1u + 15u);
  std::vector<bool> followed;
  for (const Hop& hop : Hops()) followed.push_back(hop.followed_as_redirect);
  std::vector<bool> expected = {true, false, false, false};
  expected.insert(expected.end(), 14, true);
  expected.push_back(false);  // the 15th ends the call
  EXPECT_EQ(followed, expected);
}

std::string OkWith(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(JournalTest, KeepsTheLastHops) {
  for (std::size_t i = 0; i <= Journal::kMaxHops; ++i) {
    peer_.Script(kOk);
    client_.GetPage(peer_.Url("/" + std::to_string(i)));
  }
  ASSERT_EQ(Hops().size(), Journal::kMaxHops);
  // Over HTTP/1.1 the connection stays: only the first hop, now dropped, opened one.
  for (const Hop& hop : Hops()) EXPECT_FALSE(hop.connected) << hop.url;
  EXPECT_TRUE(Hops().back().sent);
  EXPECT_EQ(Hops().front().url, peer_.Url("/1"));
  EXPECT_EQ(Hops().front().serial, 2u);
  EXPECT_EQ(Hops().back().url, peer_.Url("/" + std::to_string(Journal::kMaxHops)));
  EXPECT_EQ(Hops().back().body_size, 2u);
}

// The largest body the client reads is kept whole; one byte more is no answer at all.
TEST_F(JournalTest, KeepsABodyOfTheLimitWholeAndNoneOnePastIt) {
  std::string big(Journal::kMaxKeptBody, 'b');
  big.back() = 'e';
  peer_.Script(OkWith(big));
  EXPECT_EQ(client_.GetPage(peer_.Url("/limit")), big);
  big += 'p';
  peer_.Script(Reply(OkWith(big)).Close());
  EXPECT_THROW(client_.GetPage(peer_.Url("/past")), Error);

  ASSERT_EQ(Hops().size(), 2u);
  EXPECT_EQ(Hops()[0].body.size(), Journal::kMaxKeptBody);
  EXPECT_EQ(Hops()[0].body.back(), 'e');
  EXPECT_EQ(Hops()[0].body_size, Journal::kMaxKeptBody);
  EXPECT_FALSE(Hops()[0].BodyCut());
  EXPECT_FALSE(Hops()[0].body_dropped);
  EXPECT_EQ(Hops()[1].error, "Answer too large.");
  EXPECT_EQ(Hops()[1].body, "");
  EXPECT_FALSE(Hops()[1].body_dropped);
}

// Bodies of the largest size fill the budget: at the budget every body stays; one byte past
// it the oldest body goes, its hop and its size staying, and a body dropped before is skipped.
TEST_F(JournalTest, DropsTheOldestBodiesPastTheBudget) {
  constexpr std::size_t kBig = Journal::kMaxKeptBody;
  static_assert(Journal::kBodyBudget == 4 * kBig);
  const std::vector<std::size_t> sizes = {1, kBig, kBig, kBig, kBig - 1, 1, kBig};
  // Which bodies are dropped after each hop.
  const std::vector<std::vector<bool>> expected = {
      {false},
      {false, false},
      {false, false, false},
      {false, false, false, false},
      {false, false, false, false, false},  // the budget exactly
      {true, false, false, false, false, false},
      {true, true, false, false, false, false, false},
  };
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Each body its own byte, so that a body kept is seen to be its hop's own.
    peer_.Script(OkWith(std::string(sizes[i], static_cast<char>('a' + i))));
    client_.GetPage(peer_.Url("/" + std::to_string(i)));
    ASSERT_EQ(Hops().size(), i + 1);
    std::vector<bool> dropped;
    std::size_t kept = 0;
    for (std::size_t k = 0; k <= i; ++k) {
      const Hop& hop = Hops()[k];
      dropped.push_back(hop.body_dropped);
      EXPECT_EQ(hop.body_size, sizes[k]);
      if (hop.body_dropped) {
        EXPECT_EQ(hop.body.capacity(), std::string().capacity()) << k;
      } else {
        EXPECT_EQ(hop.body, std::string(sizes[k], static_cast<char>('a' + k))) << k;
      }
      kept += hop.body.size();
    }
    EXPECT_EQ(dropped, expected[i]) << "after hop " << i;
    EXPECT_LE(kept, Journal::kBodyBudget);
  }
  // Cleared, the budget is whole again.
  client_.Journal().Clear();
  for (int i = 0; i < 4; ++i) {
    peer_.Script(OkWith(std::string(kBig, 'x')));
    client_.GetPage(peer_.Url("/again"));
  }
  for (const Hop& hop : Hops()) EXPECT_FALSE(hop.body_dropped);
}

}  // namespace
}  // namespace vkprobe::http
