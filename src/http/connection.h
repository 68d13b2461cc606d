// One TCP connection over POSIX sockets, as the client's answer reader's byte source.
//
// Failures raise vkprobe::Error with the socket error text (socket_error.h). Each wait to
// read and each wait to send is limited (a wait to send counts from the moment the peer took
// no more), and all of them together by a deadline; running out is a timed-out socket error.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/byte_source.h"

namespace vkprobe::http {

class Connection : public ByteSource {
 public:
  // The clock the waits are measured by: the steady clock, or a test's own.
  using Clock = std::chrono::steady_clock::time_point (*)();
  explicit Connection(Clock now = SteadyNow) : now_(now) {}
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Resolves `host` to an IPv4 address ("localhost" in any case is 127.0.0.1, a dotted address
  // stands for itself) and connects to `port`.
  void Open(const std::string& host, int port);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Host() const { return host_; }
  int Port() const { return port_; }
  // The peer has closed the connection, or sent bytes nobody asked for.
  bool Readable() const;
  // Shuts the sending side down, then closes; nothing when not open.
  void Close();

  // Writes `head` and `body` in one system call where the kernel takes them whole.
  void Send(std::string_view head, std::string_view body);
  // Bytes handed to the kernel so far, over every connection; it only counts up.
  std::uint64_t Sent() const { return sent_; }
  std::size_t Read(char* buffer, std::size_t capacity) override;
  // The limit of each wait for data from now on.
  void SetWait(std::chrono::milliseconds wait);
  // The limit of each wait in which the kernel takes no byte to send.
  void SetSendWait(std::chrono::milliseconds wait);
  // No wait, connecting included, runs past `deadline`; running out there is a timed-out
  // socket error too.
  void SetDeadline(std::chrono::steady_clock::time_point deadline);

 private:
  static std::chrono::steady_clock::time_point SteadyNow() {
    return std::chrono::steady_clock::now();
  }
  // `wait`, cut short by what is left until the deadline; fails once the deadline has passed.
  std::chrono::milliseconds NextWait(std::chrono::milliseconds wait) const;
  // Until the kernel takes more bytes to send; fails once the send wait or the deadline ran out.
  void WaitUntilWritable();
  // Sets the socket's time-out `option` to `wait` unless it already is; `*applied` remembers.
  void ApplyWait(int option, std::chrono::milliseconds wait, std::chrono::milliseconds* applied);

  Clock now_;
  int fd_ = -1;
  std::string host_;
  int port_ = 0;
  std::chrono::milliseconds wait_{0};
  std::chrono::milliseconds applied_wait_{-1};
  std::chrono::milliseconds send_wait_{0};
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  std::uint64_t sent_ = 0;
};

}  // namespace vkprobe::http
