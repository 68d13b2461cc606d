// Hostile clients against the real vkprobe-sandbox process, on loopback: floods, drips,
// oversized heads and bodies, connection floods, control bytes. Each row states what the
// attacker gets, and then a normal request must be answered promptly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Starts the sandbox binary as a child process, reads the port it chose from its standard output,
// and then attacks it through plain TCP sockets that poll with deadlines. A test keeps one process
// object for its whole length and opens connections to that port, comparing the status line that
// comes back with the expected one. A plain GET on a fresh connection then shows that the process
// still serves others. The child writes its request log to a file through standard error, and
// tests read that file back to see what was recorded. Connections are declared after the process
// object, so they close before the child is stopped.
extern char** environ;

namespace vkprobe::sandbox {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// "Promptly": well inside any of the sandbox's timeouts, well above a loaded machine's jitter.
constexpr seconds kPrompt{2};
// The sandbox's limits as its users see them.
constexpr size_t kHeadLimit = size_t{64} * 1024;
// Used here to size the floods: a body row may push up to 64 times this, 64 MiB, so a sandbox that
// kept reading would show up as a late or missing answer.
constexpr size_t kBodyLimit = size_t{1024} * 1024;
// The expected log line in the connection flood test spells this number out as text, so the two
// must change together.
constexpr int kConnectionCap = 64;
constexpr seconds kKeepAlive{3};
constexpr seconds kRequestDeadline{10};

// Poll takes a negative timeout as "wait forever", so a deadline that has already passed is
// clamped to 0, which makes poll look once and return.
int Milliseconds(Clock::duration d) {
  return static_cast<int>(
      std::max<int64_t>(0, std::chrono::duration_cast<milliseconds>(d).count()));
}

// The sandbox as a child process with a made-up secret and password in its environment,
// its request log going to a file.
class Sandbox {
 public:
  // Returns once the child has printed its port line, so a test can connect straight away. The
  // process id in the log name keeps test processes running side by side off each other's file;
  // tests within one process reuse the name, which is why the file is truncated on opening.
  Sandbox() : log_path_(::testing::TempDir() + "/hostile-sandbox-" + std::to_string(::getpid())) {
    // Put ahead of the inherited variables, so that a lookup which stops at the first match finds
    // these and not a value from the developer's shell.
    std::vector<std::string> environment{"VKPROBE_SANDBOX_SECRET=T3stS3cr3t",
                                         "VKPROBE_SANDBOX_PASSWORD=parol-123"};
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    // The pointers are taken after the last string is in place: growing the vector would move the
    // strings and leave earlier pointers dangling.
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {
        VKPROBE_SANDBOX_PATH, "--port",    "0",       "--app-id", "270415", "--user",
        "ivan@example.com",   "--user-id", "1234567", nullptr};
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, which carries the port line;
    // the next two actions drop its read end and send standard error to the log file.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int spawned =
        posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) throw std::runtime_error("vkprobe-sandbox did not start");
    // The parent has closed its own write end above, so if the child dies without printing a line
    // the read meets end of file instead of blocking for good.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // The child was started with port 0, so the number it listens on is known from this line
    // alone.
    if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port_) != 1) {
      throw std::runtime_error("vkprobe-sandbox did not say its port: " + line);
    }
  }
  // Waits for the child after the signal, so no zombie is left and nothing is still writing the
  // log when it is removed.
  ~Sandbox() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::remove(log_path_.c_str());
  }
  // A copy would signal and reap the same process id a second time.
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  int Port() const { return port_; }
  // Reads the file afresh on each call, so the result holds what the child had written by that
  // moment.
  std::string Log() const {
    std::ifstream file(log_path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  std::string log_path_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class Connection {
 public:
  // Connects while the socket still blocks, so a failure shows here, and makes it non-blocking
  // afterwards. From then on poll does the waiting and send may take just part of a piece.
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect to the sandbox");
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends what `next` makes, piece after piece, until the peer answers or stops taking bytes
  // or `total` bytes are sent; then reads the answer until the peer closes or `within` ends.
  std::string SendUntilAnswered(const std::function<std::string()>& next, size_t total,
                                Clock::duration within) {
    const auto until = Clock::now() + within;
    std::string pending;
    size_t sent = 0;
    while (Clock::now() < until) {
      // Writability is asked for only while bytes remain. An idle socket is nearly always
      // writable, so asking for longer would make poll return at once and the loop spin.
      pollfd p{fd_, static_cast<short>(POLLIN | (sent < total ? POLLOUT : 0)), 0};
      if (::poll(&p, 1, Milliseconds(until - Clock::now())) <= 0) break;
      // Looked at before sending more: the sandbox may refuse in the middle of a flood, and its
      // answer ends the sending.
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) return ReadAnswer(until - Clock::now());
      if (pending.empty()) pending = next();
      // The last piece is cut so the sum is exactly `total`. A chunked piece is 7 + 65536 + 2 =
      // 65545 bytes, so 64 MiB holds 1023 whole ones and 56329 bytes of the next. MSG_NOSIGNAL
      // turns a write to a closed peer into an error instead of a signal that kills the test.
      const ssize_t n =
          ::send(fd_, pending.data(), std::min(pending.size(), total - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      // A short send leaves the rest in `pending`, and a new piece is made only when that is
      // empty, so the byte stream has no gaps.
      pending.erase(0, static_cast<size_t>(n));
      sent += static_cast<size_t>(n);
    }
    return ReadAnswer(until - Clock::now());
  }

  // False on an error and on a short write alike; it does not retry, so it suits small pieces.
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Everything until the peer closes, or what came within `within`.
  std::string ReadAnswer(Clock::duration within) {
    const auto until = Clock::now() + within;
    std::string answer;
    char buffer[4096];
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      // Running out of time leaves `closed_` as it was, which lets a caller tell a silent peer
      // from one that hung up.
      if (::poll(&p, 1, Milliseconds(until - Clock::now())) <= 0) break;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative result a reset; both count as the peer closing,
      // and what was read before is still returned.
      if (n <= 0) {
        closed_ = true;
        break;
      }
      answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
  }

  // Known only from a read that reached the end: false may also mean that nobody has read that far
  // yet.
  bool PeerClosed() const { return closed_; }

 private:
  int fd_;
  bool closed_ = false;
};

// Without a line break find gives npos and the whole text comes back, so an empty answer yields an
// empty status line.
std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// The normal request that follows every row.
void ExpectAnsweredPromptly(const Sandbox& sandbox) {
  // Static, so the lambda below can use it without a capture.
  static const std::string kRequest =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  Connection c(sandbox.Port());
  const auto start = Clock::now();
  const std::string answer = c.SendUntilAnswered([] { return kRequest; }, kRequest.size(), kPrompt);
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  // Reading goes on until the peer closes, so it is the request's "Connection: close" that lets
  // this finish early; on a kept-open connection the read would use up the whole of kPrompt and
  // fail here.
  EXPECT_LT(Clock::now() - start, kPrompt);
}

struct Row {
  const char* what;
  std::string head;                   // sent first
  std::function<std::string()> more;  // then pieces of this, up to `more_bytes` in all
  size_t more_bytes;
  std::string status;  // what the attacker reads
};

TEST(SandboxHostileClient, BoundsWhatOneRequestMaySend) {
  Sandbox sandbox;
  // 35 bytes of fields and 20,000 of filler make 20,035. There is no sid, so the call ends in
  // error 5, still under status 200, and the log check after the loop looks for that.
  std::string form = "api_id=270415&method=getProfiles&x=" + std::string(20'000, 'x');
  const Row rows[] = {
      {"header lines without end", "GET / HTTP/1.1\r\nHost: x\r\n",
       [] { return "X-Filler: " + std::string(100, 'a') + "\r\n"; }, 64 * kHeadLimit,
       "HTTP/1.1 400 Bad Request"},
      {"one endless header line",
       "GET / HTTP/1.1\r\nX-Filler: ", [] { return std::string(size_t{64} * 1024, 'a'); },
       64 * kHeadLimit, "HTTP/1.1 400 Bad Request"},
      {"a body of 3 GiB announced",
       "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 3221225472\r\n\r\n",
       [] { return std::string(size_t{64} * 1024, 'a'); }, 64 * kBodyLimit,
       "HTTP/1.1 413 Payload Too Large"},
      {"a chunked body without end",
       "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Transfer-Encoding: chunked\r\n\r\n",
       [] { return "10000\r\n" + std::string(0x10000, 'a') + "\r\n"; }, 64 * kBodyLimit,
       "HTTP/1.1 400 Bad Request"},
      {"a form over 8 KiB is read and answered",
       "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Connection: close\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n",
       [&form] { return form; }, form.size(), "HTTP/1.1 200 OK"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      Connection c(sandbox.Port());
      ASSERT_TRUE(c.Send(row.head));
      const auto start = Clock::now();
      const std::string answer = c.SendUntilAnswered(row.more, row.more_bytes, seconds(8));
      EXPECT_EQ(StatusLine(answer), row.status);
      // Half of the 8 seconds allowed for the exchange, so a sandbox that swallows the flood until
      // the time runs out fails even if its status is right.
      EXPECT_LT(Clock::now() - start, seconds(4)) << "the answer took long";
    }
    ExpectAnsweredPromptly(sandbox);
  }
  EXPECT_NE(sandbox.Log().find("POST /api.php 200 error 5 User authorization failed\n"),
            std::string::npos)
      << "the form over 8 KiB was answered by api.php";
}

TEST(SandboxHostileClient, EscapesControlBytesInTheLoggedPath) {
  Sandbox sandbox;
  {
    Connection c(sandbox.Port());
    // Decoded, %0a is a line feed and %1b an escape character, so a raw log would gain a second
    // line "GET / 1 00 ok" that looks like another request. "%2000" is a space followed by "00".
    ASSERT_TRUE(c.Send(
        "GET /%0aGET%20/%201%2000%20ok%1b[31m HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(StatusLine(c.ReadAnswer(kPrompt)), "HTTP/1.1 404 Not Found");
  }
  ExpectAnsweredPromptly(sandbox);
  const std::string log = sandbox.Log();
  EXPECT_NE(log.find("GET /\\x0AGET / 1 00 ok\\x1B[31m 404 -\n"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

TEST(SandboxHostileClient, DripsHoldNobodyElseOffAndAreCutOffAtTheDeadline) {
  Sandbox sandbox;
  std::vector<std::unique_ptr<Connection>> drips;
  // 40 stays below the cap of 64, so the normal request below still finds a free place and is
  // delayed only if the drips hold up the serving itself.
  for (int i = 0; i < 40; ++i) {
    drips.push_back(std::make_unique<Connection>(sandbox.Port()));
    ASSERT_TRUE(drips.back()->Send("G"));
  }
  std::atomic<bool> dripping = true;
  // Sends one byte to each connection every half second. The 1034 bytes would take about 517
  // seconds, and the gaps are far shorter than the 3 second read timeout, so only the limit on the
  // whole request can end it. Send results are ignored, since connections get cut off while it
  // runs.
  std::thread dripper([&] {
    const std::string head = "ET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(1000, 'a');
    for (size_t i = 0; dripping && i < head.size(); ++i) {
      for (auto& d : drips) d->Send(std::string(1, head[i]));
      std::this_thread::sleep_for(milliseconds(500));
    }
  });
  ExpectAnsweredPromptly(sandbox);
  // Each dripped request is cut off when its time is up, though bytes keep coming.
  const auto start = Clock::now();
  EXPECT_EQ(StatusLine(drips.front()->ReadAnswer(kRequestDeadline + seconds(5))),
            "HTTP/1.1 400 Bad Request")
      << sandbox.Log();
  EXPECT_LT(Clock::now() - start, kRequestDeadline + seconds(3));
  // The thread uses `drips` and must be joined before that vector goes away; destroying a thread
  // that is still joinable would also end the program.
  dripping = false;
  dripper.join();
  ExpectAnsweredPromptly(sandbox);
}

TEST(SandboxHostileClient, APauseMidRequestEndsTheConnectionInsteadOfStartingAnother) {
  Sandbox sandbox;
  {
    Connection c(sandbox.Port());
    ASSERT_TRUE(c.Send("GET / HTTP/1.1\r\nHost: x\r\n"));
    // Past the read timeout (3 s); what comes then is the rest of this request, not a new one.
    EXPECT_EQ(StatusLine(c.ReadAnswer(seconds(5))), "HTTP/1.1 400 Bad Request");
    // Shows that the read ended because the sandbox hung up, not because the 5 seconds ran out.
    EXPECT_TRUE(c.PeerClosed());
  }
  ExpectAnsweredPromptly(sandbox);
  // Compared as a whole: had the paused connection been taken for a new request, there would be a
  // third line.
  EXPECT_EQ(sandbox.Log(), "GET / 400 -\nGET / 200 home page without a live session\n");
}

TEST(SandboxHostileClient, RefusesConnectionsBeyondTheCapAtOnceAndClosesIdleOnes) {
  Sandbox sandbox;
  constexpr int kFlood = 300;
  std::vector<std::unique_ptr<Connection>> flood;
  for (int i = 0; i < kFlood; ++i) flood.push_back(std::make_unique<Connection>(sandbox.Port()));
  int refused = 0;
  for (auto& c : flood) {
    // A refused connection is closed and returns at once, while a served one uses the full 20 ms.
    // 64 of those take about 1.3 seconds, inside the 3 second keep-alive, so served ones are not
    // yet timed out when they are counted.
    const std::string answer = c->ReadAnswer(milliseconds(20));
    if (StatusLine(answer) == "HTTP/1.1 503 Service Unavailable") ++refused;
  }
  // With 300 connections held open and 64 places, at least 236 must be turned away.
  EXPECT_GE(refused, kFlood - kConnectionCap);
  // The served ones, idle, are closed once the keep-alive time is up: nothing starves.
  for (auto& c : flood) {
    if (!c->PeerClosed()) {
      // An idle connection that sent nothing gets no error answer, just the close.
      EXPECT_EQ(c->ReadAnswer(kKeepAlive + seconds(3)), "");
      EXPECT_TRUE(c->PeerClosed());
    }
  }
  ExpectAnsweredPromptly(sandbox);
  EXPECT_NE(sandbox.Log().find("- - 503 refused: 64 connections are being served\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vkprobe::sandbox
