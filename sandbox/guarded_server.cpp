#include "guarded_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "log_line.h"

namespace vkprobe::sandbox {

namespace {

using Clock = std::chrono::steady_clock;

// Threads beyond kMaxConnections, so that a refusal never waits for a served connection.
constexpr size_t kRefusingThreads = 4;
// Chunk size lines and trailers of a chunked body, on top of the payload itself.
constexpr size_t kChunkFramingBytes = size_t{64} * 1024;
// How long a connection cut off mid-request is drained so that its client reads the answer
// instead of a reset.
constexpr std::chrono::seconds kLinger{1};
constexpr size_t kReadBufferSize = 4096;
// httplib listens with a queue of 5, so that a burst of connections waits out the client's
// one-second SYN retries before any of them is even refused.
constexpr int kListenBacklog = 1024;

constexpr char kRefusal[] =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Content-Type: text/plain\r\n"
    "Content-Length: 5\r\n"
    "Retry-After: 1\r\n"
    "Connection: close\r\n"
    "\r\n"
    "busy\n";

int Milliseconds(Clock::duration d) {
  return static_cast<int>(
      std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

bool Wait(int sock, short events, Clock::duration timeout) {
  pollfd p{sock, events, 0};
  int n = 0;
  do {
    n = ::poll(&p, 1, Milliseconds(timeout));
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

void IpAndPort(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  ip = text;
}

// One connection as httplib reads and writes it, with a byte budget and a deadline for each
// request. Reads are buffered because httplib reads a request head one byte at a time.
class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(int sock, size_t max_body, Clock::duration read_timeout,
                Clock::duration write_timeout)
      : sock_(sock),
        max_body_(max_body + kChunkFramingBytes),
        read_timeout_(read_timeout),
        write_timeout_(write_timeout) {}

  void BeginRequest() {
    deadline_ = Clock::now() + kRequestDeadline;
    head_bytes_ = 0;
    body_bytes_ = 0;
    line_length_ = 0;
    line_starts_with_cr_ = false;
    in_head_ = true;
  }

  // True once a request could not be read whole (budget, deadline, timeout, end of stream).
  bool CutOff() const { return cut_off_; }
  bool HasBuffered() const { return begin_ < end_; }

  bool is_readable() const override { return HasBuffered() || Wait(sock_, POLLIN, read_timeout_); }
  bool is_writable() const override { return Wait(sock_, POLLOUT, write_timeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (cut_off_) return -1;
    if (!HasBuffered() && !Fill()) return -1;
    size_t n = 0;
    while (n < size && begin_ < end_) {
      if (!Admit(buffer_[begin_])) {
        cut_off_ = true;
        break;
      }
      ptr[n++] = buffer_[begin_++];
    }
    return n > 0 ? static_cast<ssize_t>(n) : -1;
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(sock_, POLLOUT, write_timeout_)) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      IpAndPort(address, ip, port);
    }
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      IpAndPort(address, ip, port);
    }
  }

  socket_t socket() const override { return sock_; }

 private:
  // Any failure here ends the connection: httplib answers the request it could not read, and
  // what follows in the stream is the rest of that request, not a new one.
  bool Fill() {
    const auto left = deadline_ - Clock::now();
    if (left <= Clock::duration::zero() ||
        !Wait(sock_, POLLIN, std::min<Clock::duration>(read_timeout_, left))) {
      cut_off_ = true;
      return false;
    }
    const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
    if (n <= 0) {
      cut_off_ = true;
      return false;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  // Counts one byte against the head or the body budget. The head ends at its first empty
  // line ("\r\n" alone), found the way httplib splits lines: at each line feed.
  bool Admit(char c) {
    if (!in_head_) return ++body_bytes_ <= max_body_;
    if (++head_bytes_ > kMaxHeadBytes) return false;
    if (c == '\n') {
      if (line_length_ == 1 && line_starts_with_cr_) in_head_ = false;
      line_length_ = 0;
    } else {
      if (line_length_ == 0) line_starts_with_cr_ = c == '\r';
      ++line_length_;
    }
    return true;
  }

  const int sock_;
  const size_t max_body_;
  const Clock::duration read_timeout_;
  const Clock::duration write_timeout_;
  char buffer_[kReadBufferSize];
  size_t begin_ = 0;
  size_t end_ = 0;
  Clock::time_point deadline_{};
  size_t head_bytes_ = 0;
  size_t body_bytes_ = 0;
  size_t line_length_ = 0;
  bool line_starts_with_cr_ = false;
  bool in_head_ = true;
  bool cut_off_ = false;
};

void Refuse(int sock) {
  // Nothing of the request is read: the refusal costs no more than this one send.
  if (::send(sock, kRefusal, sizeof kRefusal - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) return;
  const std::string line =
      LogLine("-", "-", 503,
              "refused: " + std::to_string(kMaxConnections) + " connections are being served");
  std::fputs(line.c_str(), stderr);
}

// Reads and drops what the client still sends, for a short while, before the close.
void Drain(int sock) {
  const auto until = Clock::now() + kLinger;
  char sink[kReadBufferSize];
  while (Clock::now() < until && Wait(sock, POLLIN, until - Clock::now())) {
    if (::recv(sock, sink, sizeof sink, 0) <= 0) break;
  }
}

Clock::duration Duration(time_t sec, time_t usec) {
  return std::chrono::seconds(sec) + std::chrono::microseconds(usec);
}

}  // namespace

GuardedServer::GuardedServer() {
  set_payload_max_length(kMaxBodyBytes);
  set_read_timeout(kIoTimeout);
  set_write_timeout(kIoTimeout);
  set_keep_alive_timeout(kKeepAliveTimeout.count());
  set_keep_alive_max_count(kKeepAliveMaxCount);
  new_task_queue = [] { return new httplib::ThreadPool(kMaxConnections + kRefusingThreads); };
}

int GuardedServer::Bind(const char* host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  if (bound <= 0 || ::listen(svr_sock_, kListenBacklog) != 0) return -1;
  return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  if (active_.fetch_add(1) < kMaxConnections) {
    Serve(sock);
  } else {
    Refuse(sock);
  }
  active_.fetch_sub(1);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

void GuardedServer::Serve(socket_t sock) {
  GuardedStream stream(sock, payload_max_length_, Duration(read_timeout_sec_, read_timeout_usec_),
                       Duration(write_timeout_sec_, write_timeout_usec_));
  const auto idle = std::chrono::seconds(keep_alive_timeout_sec_);
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.HasBuffered() && !Wait(sock, POLLIN, idle)) return;
    stream.BeginRequest();
    bool connection_closed = false;
    const bool ok = process_request(stream, left == 1, connection_closed, nullptr);
    if (stream.CutOff()) {
      ::shutdown(sock, SHUT_WR);
      Drain(sock);
      return;
    }
    if (!ok || connection_closed) return;
  }
}

}  // namespace vkprobe::sandbox
