// The client against cookie floods, for the bounds the client promises:
// 1. one answer of 100 interim "100 Continue" blocks with 999 Set-Cookie lines each, then a
//    200 (4.2 MB in all), from a loopback server: the median time of the call over 15 runs,
//    each with a new client, and the length of the next request's Cookie line;
// 2. the largest store any sequence of answers can build: 200 hosts answering 50 cookies of
//    4096 bytes each, filed one after the other; the cookies held, the resident memory the
//    store took, and the Cookie line it gives one of those hosts.
// Each figure is printed on its own line with its goal.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "error.h"
#include "http/cookie_store.h"
#include "http/http_client.h"
#include "loopback_server.h"

namespace {

constexpr int kRuns = 15;
constexpr int kInterimBlocks = 100;
constexpr int kCookiesPerBlock = 999;
constexpr int kHosts = 200;
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

std::string FloodAnswer() {
  std::string answer;
  for (int block = 0; block < kInterimBlocks; ++block) {
    answer += "HTTP/1.1 100 Continue\r\n";
    for (int i = 0; i < kCookiesPerBlock; ++i) {
      answer += "Set-Cookie: b" + std::to_string(block) + "x" + std::to_string(i) +
                "=value-of-the-cookie; path=/\r\n";
    }
    answer += "\r\n";
  }
  return answer + kOk;
}

// Answers a request for "/flood" with `answer` and any other with a short 200, keeping the
// last request it read.
class FloodServer {
 public:
  explicit FloodServer(std::string answer) : answer_(std::move(answer)) {
    listen_fd_ = vkprobe::bench::ListenOnLoopback(16, port_);
    std::thread([this] {
      for (;;) {
        int fd = accept(listen_fd_, nullptr, nullptr);
        if (fd >= 0) Serve(fd);
      }
    }).detach();
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string LastRequest() const { return last_request_; }

 private:
  void Serve(int fd) {
    std::string pending;
    for (;;) {
      const std::size_t end = vkprobe::bench::ReceiveHead(fd, pending);
      if (end == std::string::npos) return (void)close(fd);
      last_request_ = pending.substr(0, end + 4);
      pending.erase(0, end + 4);
      const bool flood = last_request_.starts_with("GET /flood ");
      const std::string answer = flood ? answer_ : std::string(kOk);
      // The client stops reading once the answer has spent its header budget.
      if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return (void)close(fd);
    }
  }

  std::string answer_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::string last_request_;
};

std::size_t CookieLineLength(const std::string& request) {
  const std::string name = "\r\nCookie: ";
  std::size_t at = request.find(name);
  if (at == std::string::npos) return 0;
  at += name.size();
  return request.find("\r\n", at) - at;
}

// Resident memory of this process in KiB, from /proc.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

}  // namespace

int main() {
  const std::string answer = FloodAnswer();
  FloodServer server(answer);
  std::vector<double> milliseconds;
  std::string outcome;
  std::size_t cookie_line = 0;
  for (int run = 0; run < kRuns; ++run) {
    vkprobe::http::HttpClient client;
    client.CustomHeaders.SetText("Cookie: remixchk=5;remixlang=0;remixsid=");
    const auto start = std::chrono::steady_clock::now();
    try {
      outcome =
          "answer of " + std::to_string(client.GetPage(server.Url("/flood")).size()) + " bytes";
    } catch (const vkprobe::Error& error) {
      outcome = std::string(error.Message());
    }
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    client.GetPage(server.Url("/"));
    cookie_line = std::max(cookie_line, CookieLineLength(server.LastRequest()));
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("cookie flood answer (%d interim blocks of %d cookies, %zu bytes): %s\n",
              kInterimBlocks, kCookiesPerBlock, answer.size(), outcome.c_str());
  std::printf("cookie flood answer time, median of %d: %.1f ms (goal: under 200 ms)\n", kRuns,
              milliseconds[kRuns / 2]);
  std::printf("next request's Cookie line: %zu bytes (goal: at most %zu)\n", cookie_line,
              vkprobe::http::CookieStore::kMaxCookieLine);

  const long before = ResidentKib();
  vkprobe::http::CookieStore store;
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  std::size_t offered = 0;
  for (int host = 0; host < kHosts; ++host) {
    const std::string name = std::string("h").append(std::to_string(host)).append(".example.com");
    for (int i = 0; i < static_cast<int>(vkprobe::http::CookieStore::kMaxPerDomain); ++i) {
      std::string set_cookie = std::string("c").append(std::to_string(i)).append("=");
      set_cookie.resize(vkprobe::http::CookieStore::kMaxCookieBytes - 8, 'v');
      store.Store(set_cookie + "; path=/", name, now);
      ++offered;
    }
  }
  const long after = ResidentKib();
  std::printf(
      "largest store: %zu of %zu cookies offered kept (bound %zu), %.1f MB resident "
      "(goal: about 15 MB at most)\n",
      store.Count(), offered, vkprobe::http::CookieStore::kMaxCookies,
      static_cast<double>(after - before) / 1024.0);
  const std::string store_line = store.Select("h199.example.com", "/", now).value_or("");
  std::printf("Cookie line from that store: %zu bytes (goal: at most %zu)\n", store_line.size(),
              vkprobe::http::CookieStore::kMaxCookieLine);
  return 0;
}
