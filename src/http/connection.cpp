#include "http/connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "http/ascii.h"
#include "http/socket_error.h"

namespace vkprobe::http {

namespace {

// Longer than any wait the client sets, for a wait that only the deadline bounds.
constexpr std::chrono::milliseconds kNoLimit = std::chrono::hours(24);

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
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) ThrowErrno();
  // Connecting without blocking, so that the deadline bounds the wait; the system's own
  // attempt may give up sooner.
  int error = 0;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd writable{fd, POLLOUT, 0};
      int ready = 0;
      do {
        ready = poll(&writable, 1, static_cast<int>(NextWait(kNoLimit).count()));
      } while (ready < 0 && errno == EINTR);
      socklen_t length = sizeof error;
      if (ready == 0) {
        error = ETIMEDOUT;
      } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
      }
    }
  }
  if (error == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error != 0) {
    close(fd);
    ThrowSocketError(WinsockCode(error));
  }
  fd_ = fd;
  host_ = host;
  port_ = port;
  applied_wait_ = std::chrono::milliseconds(-1);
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
    // Without blocking, so that each wait below starts only once the kernel takes no more: the
    // wait measures a stall, not the time since the last send began (a socket's send time-out
    // returns a part after its time and then starts over).
    ssize_t sent = sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) ThrowErrno();
      WaitUntilWritable();
      continue;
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

void Connection::WaitUntilWritable() {
  const auto wait = NextWait(send_wait_);
  const auto until = now_() + wait;
  pollfd writable{fd_, POLLOUT, 0};
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now_());
    int ready = poll(&writable, 1,
                     static_cast<int>(std::max(left, std::chrono::milliseconds::zero()).count()));
    if (ready > 0) return;
    if (ready == 0) ThrowSocketError(kTimedOut);
    if (errno != EINTR) ThrowErrno();
  }
}

std::size_t Connection::Read(char* buffer, std::size_t capacity) {
  for (;;) {
    ApplyWait(SO_RCVTIMEO, NextWait(wait_), &applied_wait_);
    ssize_t got = recv(fd_, buffer, capacity, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    // The receive time-out (SO_RCVTIMEO) ran out.
    if (errno == EAGAIN || errno == EWOULDBLOCK) ThrowSocketError(kTimedOut);
    ThrowErrno();
  }
}

void Connection::SetWait(std::chrono::milliseconds wait) { wait_ = wait; }

void Connection::SetSendWait(std::chrono::milliseconds wait) { send_wait_ = wait; }

void Connection::SetDeadline(std::chrono::steady_clock::time_point deadline) {
  deadline_ = deadline;
}

std::chrono::milliseconds Connection::NextWait(std::chrono::milliseconds wait) const {
  if (deadline_ == std::chrono::steady_clock::time_point::max()) return wait;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now_());
  if (left <= std::chrono::milliseconds::zero()) ThrowSocketError(kTimedOut);
  return std::min(wait, left);
}

// A time-out on the socket itself costs no system call per read, unlike poll before recv;
// only a changed limit, near the deadline, costs one.
void Connection::ApplyWait(int option, std::chrono::milliseconds wait,
                           std::chrono::milliseconds* applied) {
  if (wait == *applied) return;
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(wait.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>(wait.count() % 1000 * 1000);
  if (setsockopt(fd_, SOL_SOCKET, option, &limit, sizeof limit) != 0) ThrowErrno();
  *applied = wait;
}

}  // namespace vkprobe::http
