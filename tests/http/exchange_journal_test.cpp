// The client's exchange journal on the wire: each hop's record holds exactly what went out and
// what came back, failed hops keep their message, and the journal stays within its bounds.
#include "http/exchange_journal.h"

#include <gtest/gtest.h>

#include "error.h"
#include "http/http_client.h"
#include "scripted_peer.h"

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ScriptedPeer;

// An HTTP/1.1 answer with a length leaves the connection open by default, so a test that wants it
// ended adds Close().
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

class ExchangeJournalTest : public ::testing::Test {
 protected:
  // This is the journal's own deque, not a copy: oldest hop in front, newest at the back.
  // References taken from it are good until further requests push their records out.
  const std::deque<ExchangeRecord>& Hops() { return client_.Journal().Hops(); }

  ScriptedPeer peer_;
  // The read wait is short so that the stalled answer below fails after 300 ms, well within the
  // peer's stall of 2 s.
  HttpClient client_{Limits{.read_wait = 300ms, .discard_wait = 200ms}};
};

TEST_F(ExchangeJournalTest, AFormPostAndItsRedirectAreTwoRecordsOfTheExactBytes) {
  client_.CustomHeaders.SetText("Cookie: remixsid=s1d");
  std::vector<std::string> lines = {"a=1 2", "b=3"};
  // The status line of the 307 ends in a bare LF on purpose, and an interim block with a header of
  // its own comes before it. The record's head must show CR LF there, so it is one byte longer
  // than what arrived, while bytes_received still counts the raw bytes.
  const std::string redirect =
      "HTTP/1.1 100 Continue\r\nSet-Cookie: c=1\r\n\r\n"
      "HTTP/1.1 307 Temporary Redirect\nLocation: /next\r\nContent-Length: 4\r\n\r\nskip";
  peer_.Script(redirect);
  peer_.Script(Reply(kOk).Close());
  std::vector<std::string> seen;
  // The callback refers to the local `seen` and stays registered on client_, so no request may
  // follow once this test body has ended.
  client_.Journal().OnHopEnded([&](const ExchangeRecord& r) { seen.push_back(r.url); });
  const auto before = std::chrono::system_clock::now();
  // The caller gets the body of the last hop; the redirect's "skip" is found only in its record.
  EXPECT_EQ(client_.PostForm(peer_.Url("/api.php"), lines), "ok");

  ASSERT_EQ(Hops().size(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{peer_.Url("/api.php"), peer_.Url("/next")}));
  const ExchangeRecord& first = Hops()[0];
  const ExchangeRecord& second = Hops()[1];
  EXPECT_EQ(first.serial + 1, second.serial);
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.request, peer_.Request(0));
  EXPECT_EQ(second.request, peer_.Request(1));
  EXPECT_TRUE(first.request.ends_with("\r\n\r\na=1%202&b=3"));
  EXPECT_EQ(first.bytes_sent, first.request.size());
  // Line ends are shown as CR LF whatever the peer used; the interim block stays in.
  EXPECT_EQ(first.answer_head,
            "HTTP/1.1 100 Continue\r\nSet-Cookie: c=1\r\n\r\n"
            "HTTP/1.1 307 Temporary Redirect\r\nLocation: /next\r\nContent-Length: 4\r\n\r\n");
  EXPECT_EQ(first.body, "skip");
  EXPECT_EQ(first.bytes_received, redirect.size());
  EXPECT_EQ(second.answer_head, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(second.body, "ok");
  // Measured through std::string because sizeof(kOk) would count the terminating NUL as well.
  EXPECT_EQ(second.bytes_received, std::string(kOk).size());
  EXPECT_EQ(first.error, "");
  // The start times are wall-clock times, so they are bracketed with system_clock readings taken
  // before the post and after it.
  EXPECT_GE(first.started, before);
  EXPECT_LE(first.started, second.started);
  EXPECT_LE(second.started, std::chrono::system_clock::now());
}

TEST_F(ExchangeJournalTest, FailedHopsKeepTheirMessage) {
  peer_.Script("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
  // Nine bytes are announced but four are sent before the stall, so the head is complete when the
  // read times out.
  peer_.Script(Reply("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart").Stall(2s));
  EXPECT_THROW(client_.GetPage(peer_.Url("/a")), Error);
  EXPECT_THROW(client_.GetPage(peer_.Url("/b")), Error);
  EXPECT_THROW(client_.GetPage("https://127.0.0.1/"), Error);

  ASSERT_EQ(Hops().size(), 3u);
  // For an HTTP error the message is the status line, and the body is still read and kept.
  EXPECT_EQ(Hops()[0].error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(Hops()[0].body, "nope");
  EXPECT_EQ(Hops()[1].error, "Socket Error # 10060\r\nConnection timed out.");
  EXPECT_EQ(Hops()[1].request, peer_.Request(1));
  EXPECT_EQ(Hops()[1].answer_head, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n");
  // The duration of a failed hop includes the wait that it failed in.
  EXPECT_GE(Hops()[1].duration, 300ms);
  // Nothing could be sent there, and the record says so.
  EXPECT_EQ(Hops()[2].error, "IOHandler value is not valid");
  EXPECT_EQ(Hops()[2].request, "");
  EXPECT_EQ(Hops()[2].url, "https://127.0.0.1/");
}

TEST_F(ExchangeJournalTest, KeepsTheLastHopsAndCutsLongBodies) {
  // One byte over the limit is the smallest body that must be cut. The caller still gets all of
  // it; the cut applies to the record alone.
  const std::string big(ExchangeJournal::kMaxKeptBody + 1, 'b');
  peer_.Script("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" +
               big);
  EXPECT_EQ(client_.GetPage(peer_.Url("/big")), big);
  ASSERT_EQ(Hops().size(), 1u);
  EXPECT_EQ(Hops()[0].body, big.substr(0, ExchangeJournal::kMaxKeptBody));
  EXPECT_TRUE(Hops()[0].body_cut);

  // With the big page, kMaxHops + 1 hops are recorded, so exactly one has to go. It is the oldest,
  // and the serials are not renumbered: the front hop is then "/0" with serial 2.
  for (std::size_t i = 0; i < ExchangeJournal::kMaxHops; ++i) {
    peer_.Script(kOk);
    client_.GetPage(peer_.Url("/" + std::to_string(i)));
  }
  ASSERT_EQ(Hops().size(), ExchangeJournal::kMaxHops);
  EXPECT_EQ(Hops().front().url, peer_.Url("/0"));
  EXPECT_EQ(Hops().front().serial, 2u);
  EXPECT_EQ(Hops().back().url, peer_.Url("/" + std::to_string(ExchangeJournal::kMaxHops - 1)));
  EXPECT_FALSE(Hops().back().body_cut);
}

}  // namespace
}  // namespace vkprobe::http
