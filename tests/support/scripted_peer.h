// A scripted HTTP peer for wire tests.
//
// ScriptedPeer listens on 127.0.0.1 on a free port and serves every connection on its own
// thread. It reads each request whole (the header block plus a Content-Length body), records its
// exact bytes, and answers it with the next scripted Reply; with no reply left it closes the
// connection. A Reply is a list of steps: send bytes (an over-long line is just long bytes),
// drip bytes one at a time, stall, close, or reset. A reply without a close step keeps the
// connection open for the next request. OkAnswer writes the usual 200 answer with a body.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vkprobe::test {

class Reply {
 public:
  Reply() = default;
  // The common case: send these bytes and keep the connection open.
  Reply(std::string bytes) { Send(std::move(bytes)); }     // NOLINT(google-explicit-constructor)
  Reply(const char* bytes) : Reply(std::string(bytes)) {}  // NOLINT(google-explicit-constructor)

  Reply& Send(std::string bytes);
  // Sends one byte at a time with `gap` before each.
  Reply& Drip(std::string bytes, std::chrono::milliseconds gap);
  Reply& Stall(std::chrono::milliseconds time);
  // Closes the connection (an orderly close: the client reads the end of the stream).
  Reply& Close();
  // Closes the connection with a reset (the client reads ECONNRESET).
  Reply& Reset();

  enum class Kind { kSend, kDrip, kStall, kClose, kReset };
  struct Step {
    Kind kind;
    std::string bytes;
    std::chrono::milliseconds time{0};
  };
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

// A 200 answer with `body` and its Content-Length, after the header lines `headers` (each ended
// by CR LF).
std::string OkAnswer(const std::string& body, const std::string& headers = "");

// One request as it arrived; `connection` counts the accepted connections from 0.
struct Recorded {
  int connection;
  std::string bytes;
};

class ScriptedPeer {
 public:
  ScriptedPeer();
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(std::string_view path = "/") const;

  // Queues the answer to the next request that has none yet.
  void Script(Reply reply);

  // Every request so far, in arrival order.
  std::vector<Recorded> Requests() const;
  // The bytes of request `index`, or "" when it has not arrived.
  std::string Request(std::size_t index) const;
  // Waits until `count` requests have arrived; false when `timeout` ran out first.
  bool WaitForRequests(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  int Connections() const;

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);
  bool ReadRequest(int fd, std::string& pending, std::string& request);
  bool Play(int fd, const Reply& reply);
  // Waits up to `time` for the stop signal; true when stopping.
  bool WaitStop(std::chrono::milliseconds time) const;
  // Waits until `fd` is readable or the peer stops; false when stopping.
  bool WaitReadable(int fd) const;

  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::deque<Reply> script_;
  std::vector<Recorded> requests_;
  std::vector<int> open_fds_;
  int connections_ = 0;

  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace vkprobe::test
