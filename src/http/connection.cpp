#include "http/connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "http/ascii.h"
#include "http/socket_error.h"

namespace vkprobe::http {

namespace {

[[noreturn]] void ThrowErrno() { ThrowSocketError(WinsockCode(errno)); }

in_addr Resolve(const std::string& host) {
  in_addr address{};
  if (EqualsIgnoreCase(host, "localhost")) {
    address.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  if (inet_pton(AF_INET, host.c_str(), &address) == 1) return address;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) ThrowSocketError(kHostNotFound);
  address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return address;
}

}  // namespace

Connection::~Connection() { Close(); }

void Connection::Open(const std::string& host, int port) {
  Close();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr = Resolve(host);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) ThrowErrno();
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    close(fd);
    ThrowSocketError(WinsockCode(error));
  }
  fd_ = fd;
  host_ = host;
  port_ = port;
  applied_wait_ = std::chrono::milliseconds(-1);
  ApplyWait();
}

bool Connection::Readable() const {
  pollfd check{fd_, POLLIN, 0};
  return poll(&check, 1, 0) != 0;
}

void Connection::Close() {
  if (fd_ < 0) return;
  shutdown(fd_, SHUT_WR);
  close(fd_);
  fd_ = -1;
}

void Connection::Send(std::string_view head, std::string_view body) {
  iovec pieces[2] = {{const_cast<char*>(head.data()), head.size()},
                     {const_cast<char*>(body.data()), body.size()}};
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = body.empty() ? 1 : 2;
  while (message.msg_iovlen > 0) {
    ssize_t sent = sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    auto left = static_cast<std::size_t>(sent);
    sent_ += left;
    while (message.msg_iovlen > 0 && left >= message.msg_iov->iov_len) {
      left -= message.msg_iov->iov_len;
      ++message.msg_iov;
      --message.msg_iovlen;
    }
    if (message.msg_iovlen > 0) {
      message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + left;
      message.msg_iov->iov_len -= left;
    }
  }
}

std::size_t Connection::Read(char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t got = recv(fd_, buffer, capacity, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    // The receive time-out (SO_RCVTIMEO) ran out.
    if (errno == EAGAIN || errno == EWOULDBLOCK) ThrowSocketError(kTimedOut);
    ThrowErrno();
  }
}

void Connection::SetWait(std::chrono::milliseconds wait) {
  wait_ = wait;
  if (IsOpen()) ApplyWait();
}

// A time-out on the socket itself costs no system call per read, unlike poll before recv.
void Connection::ApplyWait() {
  if (wait_ == applied_wait_) return;
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(wait_.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>(wait_.count() % 1000 * 1000);
  if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) ThrowErrno();
  applied_wait_ = wait_;
}

}  // namespace vkprobe::http
