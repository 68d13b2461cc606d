// The peer itself, driven by a bare socket client, so that wire tests can trust what it records.
#include "scripted_peer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace vkprobe::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A blocking TCP client whose Read turns the end of the stream and errors into text, so one string
// comparison checks both the bytes and how the connection ended.
class Client {
 public:
  explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~Client() { close(fd_); }
  void Send(std::string_view bytes) {
    EXPECT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Reads `count` bytes, or up to the end of the stream; errno text on an error.
  std::string Read(std::size_t count) {
    std::string got;
    char chunk[4096];
    while (got.size() < count) {
      // Never asks for more than is still wanted, so later bytes stay in the socket for the next
      // Read.
      ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, count - got.size()), 0);
      if (n < 0) return got + "<" + std::to_string(errno) + ">";
      if (n == 0) return got + "<eof>";
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

TEST(ScriptedPeerTest, RecordsExactRequestsPerConnectionAndAnswersInOrder) {
  ScriptedPeer peer;
  peer.Script("first");
  peer.Script(Reply("second").Close());
  peer.Script("third");
  // The odd case of the header name checks that the length is found regardless of case; without it
  // "abc" would be taken for the start of the next request.
  const std::string post = "POST /a HTTP/1.0\r\ncontent-LENGTH: 3\r\n\r\nabc";
  const std::string get = "GET / HTTP/1.1\r\n\r\n";
  {
    Client client(peer.Port());
    // The cut falls inside the request line, after "POST /a HT", so the peer has to join the
    // pieces.
    client.Send(post.substr(0, 10));
    client.Send(post.substr(10));
    EXPECT_EQ(client.Read(5), "first");
    client.Send(get);
    // Asking for more bytes than the answer has makes Read go on to the end of the stream, which
    // proves the close.
    EXPECT_EQ(client.Read(100), "second<eof>");
  }
  Client again(peer.Port());
  again.Send(get);
  EXPECT_EQ(again.Read(5), "third");
  again.Send(get);
  EXPECT_EQ(again.Read(1), "<eof>");  // nothing scripted: the peer closes

  // Two requests came on each connection. The last counts although no reply was left for it.
  ASSERT_TRUE(peer.WaitForRequests(4));
  std::vector<Recorded> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].bytes, post);
  EXPECT_EQ(requests[0].connection, 0);
  EXPECT_EQ(requests[1].connection, 0);
  EXPECT_EQ(requests[2].connection, 1);
  EXPECT_EQ(requests[3].bytes, get);
  EXPECT_EQ(peer.Connections(), 2);
  EXPECT_EQ(peer.Url("/x"), "http://127.0.0.1:" + std::to_string(peer.Port()) + "/x");
}

TEST(ScriptedPeerTest, DripsStallsAndResets) {
  ScriptedPeer peer;
  peer.Script(Reply().Drip("abc", milliseconds(30)).Stall(milliseconds(100)).Send("d").Reset());
  Client client(peer.Port());
  auto start = steady_clock::now();
  client.Send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(client.Read(4), "abcd");
  // Three drips with 30 ms before each, then the 100 ms stall: 3 * 30 + 100 = 190. The clock
  // starts before the request is sent, so the peer cannot appear faster than that.
  EXPECT_GE(steady_clock::now() - start, milliseconds(190));
  EXPECT_EQ(client.Read(1), "<" + std::to_string(ECONNRESET) + ">");
}

TEST(ScriptedPeerTest, StopsPromptlyWhileStalling) {
  auto start = steady_clock::now();
  {
    ScriptedPeer peer;
    peer.Script(Reply().Stall(std::chrono::seconds(30)));
    Client client(peer.Port());
    client.Send("GET / HTTP/1.1\r\n\r\n");
    // Makes sure the worker has taken the request, and with it the stalling reply, before the peer
    // is destroyed.
    ASSERT_TRUE(peer.WaitForRequests(1));
    // Only one request was sent, so this must run into its timeout.
    EXPECT_FALSE(peer.WaitForRequests(2, milliseconds(10)));
  }
  // The block's end has run the peer's destructor, which joins the worker; a stall that ignored
  // the stop would hold it for about 30 seconds.
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace vkprobe::test
