/*
 * Sets up a benchmark server's listening socket and reads requests from its connections with
 * blocking calls. The caller passes the same `pending` to successive reads, since bytes past the
 * head stay in it.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vkprobe::bench {

int ListenOnLoopback(int backlog, int& port) {
  const int listen_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The zeroed address leaves port 0, so bind picks a free one and getsockname must follow to
  // learn which.
  if (bind(listen_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listen_fd, backlog) != 0 ||
      getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror((std::string(program_invocation_short_name) + ": listen").c_str());
    std::exit(1);
  }
  port = ntohs(address.sin_port);
  return listen_fd;
}

bool ReceiveAtLeast(int fd, std::string& pending, std::size_t size) {
  char chunk[16384];
  while (pending.size() < size) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

std::size_t ReceiveHead(int fd, std::string& pending) {
  std::size_t head_end;
  while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
    // One byte more than is held forces a recv; searching from the start again finds a blank line
    // split between reads.
    if (!ReceiveAtLeast(fd, pending, pending.size() + 1)) return std::string::npos;
  }
  return head_end;
}

}  // namespace vkprobe::bench
