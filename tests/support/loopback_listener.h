// A listening socket on a free port of 127.0.0.1, for the test peers; or one only bound there,
// where a connection is refused.
#pragma once

namespace vkprobe::test {

struct LoopbackListener {
  int fd;
  int port;
};

// Throws std::runtime_error naming `who` when the socket cannot listen.
LoopbackListener ListenOnLoopback(const char* who);

// Bound to a free port but not listening. Throws std::runtime_error naming `who` when the
// socket cannot be bound.
LoopbackListener BindOnLoopback(const char* who);

}  // namespace vkprobe::test
