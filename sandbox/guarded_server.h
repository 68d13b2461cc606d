// An httplib::Server that keeps its footing against hostile clients on the same machine:
// - at most kMaxConnections are served at once; a connection beyond them is answered
//   503 at once and closed, by threads kept free for that, instead of waiting in a queue;
// - a request head may hold kMaxHeadBytes, a body the payload limit (set_payload_max_length)
//   plus its chunk framing, and each request must arrive whole within kRequestDeadline,
//   so that neither a flood nor a drip holds a thread or memory for long;
// - reads and writes wait at most the read and write timeouts, an idle connection is closed
//   after the keep-alive timeout, and one connection carries at most the keep-alive count
//   of requests (httplib's own settings, which the constructor sets).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace vkprobe::sandbox {

inline constexpr int kMaxConnections = 64;
inline constexpr size_t kMaxHeadBytes = size_t{64} * 1024;
inline constexpr size_t kMaxBodyBytes = size_t{1024} * 1024;
inline constexpr std::chrono::seconds kIoTimeout{3};
inline constexpr std::chrono::seconds kKeepAliveTimeout{3};
inline constexpr size_t kKeepAliveMaxCount = 20;
inline constexpr std::chrono::seconds kRequestDeadline{10};

class GuardedServer : public httplib::Server {
 public:
  GuardedServer();

  // Listens on `host`, on `port` or (0) a free one; the port, or -1 when it cannot. The
  // queue of connections not yet taken is made long enough for a burst of them.
  int Bind(const char* host, int port);

 private:
  bool process_and_close_socket(socket_t sock) override;
  void Serve(socket_t sock);

  std::atomic<int> active_{0};
};

}  // namespace vkprobe::sandbox
