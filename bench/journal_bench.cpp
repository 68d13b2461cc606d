// The memory the client's journal takes when every answer is a body of the largest size it
// reads: the peak resident memory above the use before the first call, after each of twice as
// many calls as the body budget holds bodies, against the budget and the few bodies a call
// holds while it runs (the one read, the one returned and the one kept). Then how long writing
// that journal as the history kept between runs takes, which the window waits for after a
// call.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "http/history_file.h"
#include "http/http_client.h"
#include "loopback_server.h"
#include "peak_memory.h"

namespace {

constexpr std::size_t kBody = vkprobe::http::Journal::kMaxKeptBody;
constexpr std::size_t kCalls = 2 * vkprobe::http::Journal::kBodyBudget / kBody;
constexpr long kMiB = 1024;  // in kB

// Answers `calls` requests on one kept connection, each with `answer`.
void Serve(int listener, const std::string& answer, std::size_t calls) {
  const int connection = accept(listener, nullptr, nullptr);
  std::string pending;
  for (std::size_t i = 0; i < calls; ++i) {
    const std::size_t head = vkprobe::bench::ReceiveHead(connection, pending);
    if (head == std::string::npos) break;
    pending.erase(0, head + 4);
    for (std::size_t sent = 0; sent < answer.size();) {
      const ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, 0);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  close(connection);
}

}  // namespace

int main() {
  int port = 0;
  const int listener = vkprobe::bench::ListenOnLoopback(1, port);
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) +
                             "\r\n\r\n" + std::string(kBody, 'b');
  std::thread server(Serve, listener, std::cref(answer), kCalls);
  vkprobe::http::HttpClient client;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";

  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before_kb = vkprobe::bench::PeakResidentKb();
  const long goal_mib = static_cast<long>((vkprobe::http::Journal::kBodyBudget + 3 * kBody) >> 20);
  long peak_mib = 0;
  for (std::size_t i = 1; i <= kCalls; ++i) {
    client.GetPage(url);
    peak_mib = (vkprobe::bench::PeakResidentKb() - before_kb) / kMiB;
    std::printf("after call %2zu of a %zu MiB body: peak %ld MiB above the start\n", i, kBody >> 20,
                peak_mib);
  }
  server.join();
  close(listener);
  std::size_t kept = 0;
  for (const vkprobe::http::Hop& hop : client.Journal().Hops()) kept += hop.body.size();
  std::printf(
      "journal_bench: %zu bodies of %zu MiB, %zu MiB kept; peak %ld MiB above the start, "
      "goal at most %ld MiB (the budget and three bodies): %s\n",
      kCalls, kBody >> 20, kept >> 20, peak_mib, goal_mib, peak_mib <= goal_mib ? "met" : "MISSED");

  const std::string history = (std::filesystem::temp_directory_path() /
                               ("vkprobe-journal-bench-" + std::to_string(getpid())) / "h.har")
                                  .string();
  const auto write = [&](const char* what, const vkprobe::http::Journal& journal) {
    const auto start = std::chrono::steady_clock::now();
    vkprobe::http::WriteHistory(history, journal.Hops(), {"sid", "remixsid"});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("journal_bench: the history of %s written in %.1f ms (%ju bytes)\n", what,
                took.count(), static_cast<std::uintmax_t>(std::filesystem::file_size(history)));
  };
  write("that journal", client.Journal());
  // A full history: as many hops as it keeps, their bodies more than its bytes hold.
  vkprobe::http::Journal full;
  for (std::size_t i = 0; i < vkprobe::http::Journal::kMaxHops; ++i) {
    vkprobe::http::Hop hop = full.Begin(full.BeginCall(), "GET", url);
    hop.request = "GET / HTTP/1.1\r\nCookie: remixsid=b3nchs3ss10n\r\n\r\n";
    hop.head_size = hop.request.size();
    hop.request_headers = {{"Cookie", "remixsid=b3nchs3ss10n"}};
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}, "HTTP/1.1"}};
    hop.body = std::string(vkprobe::http::kMaxHistoryBytes / 100, 'j');
    hop.body_size = hop.body.size();
    full.End(std::move(hop));
  }
  write("200 hops of 168 KB bodies", full);
  std::filesystem::remove_all(std::filesystem::path(history).parent_path());
  return 0;
}
