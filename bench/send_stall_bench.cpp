// A stalled upload with the client's real waits: a 20 MiB form post to a loopback peer that
// never reads it, and to one that reads the first MiB and then stops. Prints, for each, the
// seconds the call took and its error; the send wait of 30 s bounds both, not the call's
// deadline.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "error.h"
#include "http/http_client.h"
#include "loopback_server.h"

namespace {

constexpr std::size_t kBodyBytes = std::size_t{20} << 20;
constexpr std::size_t kReadFirst = std::size_t{1} << 20;

// Seconds one post to `port` took, and the error it ended with.
void TimePost(const char* peer, int port) {
  vkprobe::http::HttpClient client;
  std::vector<std::string> lines = {"a=" + std::string(kBodyBytes, 'x')};
  std::string error = "(no error)";
  const auto start = std::chrono::steady_clock::now();
  try {
    client.PostForm("http://127.0.0.1:" + std::to_string(port) + "/", lines);
  } catch (const vkprobe::Error& e) {
    error = e.what();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  for (char& c : error) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::printf("%-34s %6.1f s  %s\n", peer, took.count(), error.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  int port = 0;
  const int never_accepts = vkprobe::bench::ListenOnLoopback(1, port);
  TimePost("a peer that never accepts", port);
  close(never_accepts);

  const int reads_first = vkprobe::bench::ListenOnLoopback(1, port);
  std::atomic<bool> gave_up = false;
  std::thread peer([reads_first, &gave_up] {
    const int fd = accept(reads_first, nullptr, nullptr);
    std::string pending;
    vkprobe::bench::ReceiveAtLeast(fd, pending, kReadFirst);
    // Holds the connection, unread, until the client has given up on it.
    while (!gave_up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(fd);
  });
  TimePost("a peer that reads 1 MiB, then stops", port);
  gave_up = true;
  peer.join();
  close(reads_first);
}
