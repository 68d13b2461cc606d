// The connection's waits measured by a clock of the test's own: a wait that is over before
// its poll begins, as for a process stopped between reading the clock and polling, ends at
// once instead of blocking for ever.
#include "http/connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "error.h"
#include "loopback_listener.h"

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;

// A second passes between any two readings.
std::chrono::steady_clock::time_point Jumping() {
  static std::chrono::steady_clock::time_point now;
  return now += 1s;
}

TEST(Connection, ASendWaitOverBeforeItsPollEndsAtOnce) {
  // Listening, but nobody accepts or reads: the kernel's buffers fill and the send waits.
  const test::LoopbackListener listening = test::ListenOnLoopback("silent listener");
  Connection connection(&Jumping);
  connection.Open("127.0.0.1", listening.port);
  connection.SetSendWait(200ms);
  // Should the poll block after all, closing the listener resets the connection and ends it,
  // with another error than the time-out.
  std::promise<void> sent;
  std::thread watchdog([&listening, ended = sent.get_future()] {
    if (ended.wait_for(10s) == std::future_status::timeout) shutdown(listening.fd, SHUT_RDWR);
  });
  const std::string body(std::size_t{32} << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  try {
    connection.Send("POST / HTTP/1.0\r\n\r\n", body);
  } catch (const Error& e) {
    error = e.Message();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  sent.set_value();
  watchdog.join();
  close(listening.fd);
  EXPECT_EQ(error, "Socket Error # 10060\r\nConnection timed out.");
  EXPECT_LT(took, 5s);
}

}  // namespace
}  // namespace vkprobe::http
