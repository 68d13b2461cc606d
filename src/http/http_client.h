// The blocking HTTP client the main window owns as IdHTTP1.
//
// Plain HTTP/1.1 and HTTP/1.0 over TCP: page requests (GetPage) and form posts (PostForm)
// with fixed headers, the caller's raw header lines, a cookie store, redirects and
// connection reuse. Every failure raises vkprobe::Error with the text the user sees. Each
// hop goes into the client's journal, under the call it belongs to.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/journal.h"

namespace vkprobe::http {

// The caller's raw header lines, sent with every request in list order.
class HeaderLines {
 public:
  void Clear();
  // Replaces the lines by `text` split at CR, LF or CR LF.
  void SetText(std::string_view text);
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// How long the client waits; tests shorten the waits. Running out of a read or send wait, or
// of the call's deadline, fails with the timed-out socket error; running out of the discard
// wait only ends the discarding.
struct Limits {
  // Each wait for answer data.
  std::chrono::milliseconds read_wait = std::chrono::seconds(30);
  // Each wait while a redirect answer's body is read and thrown away.
  std::chrono::milliseconds discard_wait = std::chrono::seconds(4);
  // Each wait for the peer to take more of the request.
  std::chrono::milliseconds send_wait = std::chrono::seconds(30);
  // One whole call, all its hops included: the longest the window can freeze on the network.
  std::chrono::milliseconds call_deadline = std::chrono::seconds(120);
};

class HttpClient {
 public:
  HttpClient();
  explicit HttpClient(const Limits& limits);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HeaderLines CustomHeaders;

  // GET over HTTP/1.1; the body of the final answer, byte for byte.
  std::string GetPage(const std::string& url);
  // POST over HTTP/1.0 of `lines` as a form; rewrites each line's value to its encoded form.
  std::string PostForm(const std::string& url, std::vector<std::string>& lines);
  // Puts `sent`'s request bytes on the wire again, unchanged, as a new call of one hop on a new
  // connection: a redirect answer ends it, as the redirect limit would. The body of the answer.
  // `sent` may be a hop of this client's journal, even the one the new hop pushes out.
  std::string Resend(const Hop& sent);
  // Closes the open connection, if any.
  void Disconnect();
  // Every hop of every call, failed ones included, as it went over the wire.
  http::Journal& Journal();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vkprobe::http
