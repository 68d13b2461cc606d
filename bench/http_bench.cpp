// Our client against libcurl on the same requests to one loopback server that this program
// starts: 1000 sequential page requests on a kept connection, and 1000 form posts, each on a
// new connection (HTTP/1.0, closed by the server), as the program sends its API requests.
// After the table the program prints two ratios, ours / libcurl, of the median time per
// request over the repetitions (below 1 is faster).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "http/http_client.h"
#include "loopback_server.h"
#include "median_times.h"

namespace {

constexpr int kRequests = 1000;
// Enough serving threads for the client's connection and one it has not closed yet.
constexpr int kServerThreads = 4;
constexpr char kSessionLine[] = "Cookie: remixchk=5;remixlang=0;remixsid=0123456789abcdef0123";
constexpr char kFormType[] = "Content-Type: application/x-www-form-urlencoded";

// A home page's size for the page request, an API answer's for the form post.
const std::string kPage(2048, 'p');
const std::string kApiAnswer = R"({"response":[{"uid":1,"first_name":"Pavel"}]})";

const std::vector<std::string>& FormLines() {
  static const std::vector<std::string> lines = {"api_id=270415",
                                                 "format=JSON",
                                                 "method=getProfiles",
                                                 "sid=0123456789abcdef0123",
                                                 "uids=1,2,3",
                                                 "v=3.0",
                                                 "sig=0123456789abcdef0123456789abcdef"};
  return lines;
}

// Serves each connection until its end: a page for GET, the API answer for POST; an HTTP/1.0
// request gets "Connection: close" and the connection is closed after the answer.
class LoopbackServer {
 public:
  LoopbackServer() {
    listen_fd_ = vkprobe::bench::ListenOnLoopback(128, port_);
    for (int i = 0; i < kServerThreads; ++i) std::thread([this] { Run(); }).detach();
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void Run() {
    for (;;) {
      int fd = accept(listen_fd_, nullptr, nullptr);
      if (fd >= 0) Serve(fd);
    }
  }

  static void Serve(int fd) {
    std::string pending;
    for (;;) {
      const std::size_t head_end = vkprobe::bench::ReceiveHead(fd, pending);
      if (head_end == std::string::npos) return (void)close(fd);
      std::size_t length_at = pending.find("Content-Length: ");
      std::size_t body = length_at < head_end ? std::stoul(pending.substr(length_at + 16)) : 0;
      if (!vkprobe::bench::ReceiveAtLeast(fd, pending, head_end + 4 + body)) {
        return (void)close(fd);
      }
      const bool post = pending.starts_with("POST");
      const bool closing = pending.substr(0, pending.find("\r\n")).ends_with("HTTP/1.0");
      pending.erase(0, head_end + 4 + body);
      const std::string& content = post ? kApiAnswer : kPage;
      std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                           std::to_string(content.size()) +
                           (closing ? "\r\nConnection: close\r\n\r\n" : "\r\n\r\n") + content;
      if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0 || closing) {
        return (void)close(fd);
      }
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
};

const LoopbackServer& Server() {
  static const LoopbackServer server;
  return server;
}

void Check(bool ok, benchmark::State& state) {
  if (!ok) state.SkipWithError("wrong answer");
}

void OursPage(benchmark::State& state) {
  vkprobe::http::HttpClient client;
  client.CustomHeaders.SetText(kSessionLine);
  const std::string url = Server().Url("/");
  client.GetPage(url);  // the connection is open before the clock starts
  for (auto _ : state) Check(client.GetPage(url).size() == kPage.size(), state);
}

void OursForm(benchmark::State& state) {
  vkprobe::http::HttpClient client;
  client.CustomHeaders.SetText(kSessionLine);
  const std::string url = Server().Url("/api.php");
  for (auto _ : state) {
    std::vector<std::string> lines = FormLines();
    Check(client.PostForm(url, lines) == kApiAnswer, state);
    client.Disconnect();
  }
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

// The same request headers as ours carry, so that both sides move the same bytes.
CURL* CurlHandle(std::string& answer, curl_slist*& headers, bool form) {
  CURL* curl = curl_easy_init();
  headers = curl_slist_append(nullptr, kSessionLine);
  headers = curl_slist_append(headers, "Accept: text/html, */*");
  headers = curl_slist_append(headers, "Accept-Encoding: identity");
  headers = curl_slist_append(headers, "Expect:");
  if (form) {
    headers = curl_slist_append(headers, "Connection: keep-alive");
    headers = curl_slist_append(headers, kFormType);
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT,
                   "Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  return curl;
}

void CurlPage(benchmark::State& state) {
  std::string answer;
  curl_slist* headers = nullptr;
  CURL* curl = CurlHandle(answer, headers, false);
  const std::string url = Server().Url("/");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_perform(curl);
  for (auto _ : state) {
    answer.clear();
    Check(curl_easy_perform(curl) == CURLE_OK && answer.size() == kPage.size(), state);
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
}

void CurlForm(benchmark::State& state) {
  std::string answer;
  curl_slist* headers = nullptr;
  CURL* curl = CurlHandle(answer, headers, true);
  const std::string url = Server().Url("/api.php");
  std::string body;
  for (const std::string& line : FormLines()) body += (body.empty() ? "" : "&") + line;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  for (auto _ : state) {
    answer.clear();
    Check(curl_easy_perform(curl) == CURLE_OK && answer == kApiAnswer, state);
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
}

BENCHMARK(OursPage)->Name("http_page_ours")->Iterations(kRequests)->UseRealTime();
BENCHMARK(CurlPage)->Name("http_page_curl")->Iterations(kRequests)->UseRealTime();
BENCHMARK(OursForm)->Name("http_form_ours")->Iterations(kRequests)->UseRealTime();
BENCHMARK(CurlForm)->Name("http_form_curl")->Iterations(kRequests)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int status =
      vkprobe::bench::RunBenchmarks(argc, argv, {}, [](const vkprobe::bench::MedianTimes& times) {
        times.PrintRatio("http keep-alive page request latency ratio (ours/libcurl)",
                         "http_page_ours", "http_page_curl");
        times.PrintRatio("http form post on a new connection latency ratio (ours/libcurl)",
                         "http_form_ours", "http_form_curl");
      });
  curl_global_cleanup();
  return status;
}
