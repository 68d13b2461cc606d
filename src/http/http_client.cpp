#include "http/http_client.h"

#include <optional>

#include "error.h"
#include "http/answer_reader.h"
#include "http/ascii.h"
#include "http/cookie_store.h"
#include "http/form_body.h"
#include "http/request_message.h"
#include "http/socket.h"
#include "http/url.h"

namespace vkprobe::http {

namespace {

// The 15th redirect answer of a call ends it, so at most 14 are followed.
constexpr int kRedirectLimit = 15;
constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
constexpr std::string_view kKeepAlive = "keep-alive";
constexpr std::string_view kPageVersion = "HTTP/1.1";
constexpr std::string_view kFormVersion = "HTTP/1.0";

std::chrono::sys_seconds Now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

bool IsRedirect(const AnswerHead& head, std::string_view location) {
  return (head.status >= 300 && head.status <= 399 && head.status != 304) || !location.empty();
}

// Closes the connection when a call fails before an answer decides its fate.
class CloseOnFailure {
 public:
  explicit CloseOnFailure(Connection& connection) : connection_(connection) {}
  ~CloseOnFailure() {
    if (armed_) connection_.Close();
  }
  void Disarm() { armed_ = false; }

 private:
  Connection& connection_;
  bool armed_ = true;
};

}  // namespace

void HeaderLines::Clear() { lines_.clear(); }

void HeaderLines::SetText(std::string_view text) {
  lines_.clear();
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    lines_.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (pair ? 2 : 1));
  }
}

struct HttpClient::State {
  explicit State(const Limits& limits) : limits(limits), reader(connection) {
    connection.SetWait(limits.read_wait);
  }

  // One call: the request and every redirect hop; `form` is the body of a form post.
  std::string Exchange(const HeaderLines& custom, const std::string& url, const std::string* form);
  // Keeps the open connection when it suits `target`, else opens a new one.
  void Connect(const Url& target);
  // The final head after any interim "100" answers; every block's cookies are stored.
  AnswerHead ReadHead(const std::string& host);
  // Reads a redirect answer's body with the short wait; whatever goes wrong only costs the
  // connection, since nobody needs that body.
  void Discard(const AnswerHead& head);
  // Keeps or closes the connection by the answer's Connection headers and the version.
  void EndExchange(const AnswerHead& head, std::string_view version);

  Limits limits;
  Connection connection;
  AnswerReader reader;
  std::optional<CookieStore> cookies;
  // Set by the first form post and kept from then on, page requests included.
  std::string_view content_type;
  std::string_view connection_setting;
};

std::string HttpClient::State::Exchange(const HeaderLines& custom, const std::string& url,
                                        const std::string* form) {
  const std::string_view version = form ? kFormVersion : kPageVersion;
  std::string_view method = form ? "POST" : "GET";
  const std::string* body = form;
  const Url first = SplitUrl(url);
  Url target = first;
  CloseOnFailure guard(connection);
  for (int redirects = 0;;) {
    if (target.scheme != "http") throw Error("IOHandler value is not valid");
    Connect(target);
    RequestHead request{
        .method = method,
        .target = target.Target(),
        .version = version,
        .connection = connection_setting,
        .content_type = content_type,
        .content_length = body ? std::optional(body->size()) : std::nullopt,
        .custom_lines = &custom.Lines(),
        // The caller's session line is meant for the host it named, not for wherever a
        // redirect points.
        .drop_custom_cookie = !target.SameOrigin(first),
        .host = target.HostHeader(),
        .stored_cookies =
            cookies ? cookies->Select(target.host, target.directory, Now()) : std::nullopt,
    };
    connection.Send(BuildRequestHead(request), body ? std::string_view(*body) : "");

    AnswerHead head = ReadHead(target.host);
    std::string_view location = head.Value("Location");
    if (IsRedirect(head, location)) {
      Discard(head);
      EndExchange(head, version);
      if (++redirects == kRedirectLimit) {
        guard.Disarm();
        return {};
      }
      if (head.status == 302 || head.status == 303) {
        method = "GET";
        body = nullptr;
      }
      target = ResolveLocation(target, location);
      continue;
    }
    std::string answer = head.status == 204 ? std::string() : reader.ReadBody(head);
    EndExchange(head, version);
    guard.Disarm();
    if (head.status >= 200 && head.status <= 299) return answer;
    throw Error(head.status_line);
  }
}

void HttpClient::State::Connect(const Url& target) {
  if (connection.IsOpen() &&
      (!EqualsIgnoreCase(connection.Host(), target.host) || connection.Port() != target.port ||
       reader.HasUnread() || connection.Readable())) {
    connection.Close();
  }
  if (!connection.IsOpen()) {
    connection.Open(target.host, target.port);
    reader.Reset();
  }
}

AnswerHead HttpClient::State::ReadHead(const std::string& host) {
  AnswerHead head;
  // Interim answers are part of the answer's head: a peer that sends nothing else would
  // otherwise keep the call going for ever.
  std::size_t interim = 0;
  do {
    if (interim++ == kMaxHeaderLines) throw Error(kHeaderTooLarge);
    head = reader.ReadHead();
    if (!cookies) cookies.emplace();
    std::chrono::sys_seconds now = Now();
    for (const Header& header : head.headers) {
      if (EqualsIgnoreCase(header.name, "Set-cookie") ||
          EqualsIgnoreCase(header.name, "Set-cookie2")) {
        cookies->Store(header.value, host, now);
      }
    }
  } while (head.status == 100);
  return head;
}

void HttpClient::State::Discard(const AnswerHead& head) {
  if (head.status == 204 || reader.Ended()) return;
  connection.SetWait(limits.discard_wait);
  try {
    reader.ReadBody(head);
  } catch (const Error&) {
    connection.Close();
  }
  connection.SetWait(limits.read_wait);
}

void HttpClient::State::EndExchange(const AnswerHead& head, std::string_view version) {
  auto says = [&head](std::string_view word) {
    return EqualsIgnoreCase(head.Value("Connection"), word) ||
           EqualsIgnoreCase(head.Value("Proxy-Connection"), word);
  };
  bool keep = version == kPageVersion ? !says("close") : says(kKeepAlive);
  if (!keep || reader.Ended()) connection.Close();
}

HttpClient::HttpClient() : HttpClient(Limits{}) {}

HttpClient::HttpClient(const Limits& limits) : state_(std::make_unique<State>(limits)) {}

HttpClient::~HttpClient() = default;

std::string HttpClient::GetPage(const std::string& url) {
  return state_->Exchange(CustomHeaders, url, nullptr);
}

std::string HttpClient::PostForm(const std::string& url, std::vector<std::string>& lines) {
  std::string body = EncodeForm(lines);
  state_->content_type = kFormContentType;
  state_->connection_setting = kKeepAlive;
  Disconnect();
  return state_->Exchange(CustomHeaders, url, &body);
}

void HttpClient::Disconnect() { state_->connection.Close(); }

}  // namespace vkprobe::http
