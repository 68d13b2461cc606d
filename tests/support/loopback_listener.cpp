/*
 * Opens IPv4 TCP sockets on the loopback address for tests, either listening or only bound. Both
 * public functions share one helper, in which a backlog of 0 skips listen().
 */
#include "loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace vkprobe::test {

namespace {

// A socket bound to a free port of 127.0.0.1, listening with `backlog` unless it is 0.
LoopbackListener OnLoopback(const char* who, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so bind() lets the kernel pick a free one, and getsockname() then
  // writes that port back into the address.
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      (backlog > 0 && listen(fd, backlog) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error(std::string(who) + ": cannot " + (backlog > 0 ? "listen" : "bind") +
                             " on 127.0.0.1");
  }
  // From here the caller owns the descriptor, as nothing in the returned struct closes it.
  return {fd, ntohs(address.sin_port)};
}

}  // namespace

LoopbackListener ListenOnLoopback(const char* who) {
  constexpr int kBacklog = 64;
  return OnLoopback(who, kBacklog);
}

LoopbackListener BindOnLoopback(const char* who) { return OnLoopback(who, 0); }

}  // namespace vkprobe::test
