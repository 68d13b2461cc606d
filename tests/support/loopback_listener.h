// A listening socket on a free port of 127.0.0.1, for the test peers.
#pragma once

namespace vkprobe::test {

struct LoopbackListener {
  int fd;
  int port;
};

// Throws std::runtime_error naming `who` when the socket cannot listen.
LoopbackListener ListenOnLoopback(const char* who);

}  // namespace vkprobe::test
