#include "http/http_client.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "error.h"
#include "http/answer_reader.h"
#include "http/ascii.h"
#include "http/connection.h"
#include "http/cookie_store.h"
#include "http/form_body.h"
#include "http/request_message.h"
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

  // One request put on the wire and its answer; `redirect` and `answer` are the outcome.
  struct Hop {
    const HeaderLines& custom;
    const Url& first;
    const Url& target;
    std::string_view method;
    std::string_view version;
    const std::string* body;
    bool redirect = false;
    bool settled = false;  // the answer has decided whether the connection stays
    std::string answer = {};
  };

  // One call: the request and every redirect hop; `form` is the body of a form post.
  std::string Exchange(const HeaderLines& custom, const std::string& url, const std::string* form);
  // RunHop with its journal record, which is kept also when the hop fails.
  AnswerHead RecordHop(Hop& hop);
  // Sends the hop's request and reads its answer; a final status other than a success fails
  // with the status line once the body is read.
  AnswerHead RunHop(Hop& hop, ExchangeRecord& record);
  // Keeps the open connection when it suits `target`, else opens a new one.
  void Connect(const Url& target);
  // The final head after any interim "100" answers; every block's cookies are stored.
  AnswerHead ReadHead(const std::string& host);
  // Reads a redirect answer's body with the short wait, for the journal only; whatever goes
  // wrong only costs the connection, since nobody needs that body.
  std::string Discard(const AnswerHead& head);
  // Keeps or closes the connection by the answer's Connection headers and the version.
  void EndExchange(const AnswerHead& head, std::string_view version);

  Limits limits;
  Connection connection;
  AnswerReader reader;
  std::optional<CookieStore> cookies;
  ExchangeJournal journal;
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
  for (int redirects = 0;;) {
    Hop hop{.custom = custom,
            .first = first,
            .target = target,
            .method = method,
            .version = version,
            .body = body};
    AnswerHead head = RecordHop(hop);
    if (hop.redirect) {
      if (++redirects == kRedirectLimit) return {};
      if (head.status == 302 || head.status == 303) {
        method = "GET";
        body = nullptr;
      }
      target = ResolveLocation(target, head.Value("Location"));
      continue;
    }
    return std::move(hop.answer);
  }
}

AnswerHead HttpClient::State::RecordHop(Hop& hop) {
  ExchangeRecord record = journal.Begin(std::string(hop.method), hop.target.Text());
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t sent_before = connection.Sent();
  const std::uint64_t received_before = reader.Consumed();
  reader.LogHeadTo(&record.answer_head);
  auto end = [&] {
    reader.LogHeadTo(nullptr);
    record.duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    record.bytes_sent = connection.Sent() - sent_before;
    record.bytes_received = reader.Consumed() - received_before;
    journal.End(std::move(record));
  };
  try {
    AnswerHead head = RunHop(hop, record);
    end();
    return head;
  } catch (const std::exception& failure) {
    // Without an answer that decided its fate, the connection is in no known state.
    if (!hop.settled) connection.Close();
    const auto* error = dynamic_cast<const Error*>(&failure);
    record.error = error ? std::string(error->Message()) : failure.what();
    end();
    throw;
  }
}

AnswerHead HttpClient::State::RunHop(Hop& hop, ExchangeRecord& record) {
  const Url& target = hop.target;
  if (target.scheme != "http") throw Error("IOHandler value is not valid");
  Connect(target);
  RequestHead request{
      .method = hop.method,
      .target = target.Target(),
      .version = hop.version,
      .connection = connection_setting,
      .content_type = content_type,
      .content_length = hop.body ? std::optional(hop.body->size()) : std::nullopt,
      .custom_lines = &hop.custom.Lines(),
      // The caller's session line is meant for the host it named, not for wherever a
      // redirect points.
      .drop_custom_cookie = !target.SameOrigin(hop.first),
      .host = target.HostHeader(),
      .stored_cookies =
          cookies ? cookies->Select(target.host, target.directory, Now()) : std::nullopt,
  };
  const std::string_view body = hop.body ? std::string_view(*hop.body) : "";
  record.request = BuildRequestHead(request);
  const std::size_t head_size = record.request.size();
  record.request += body;
  connection.Send(std::string_view(record.request).substr(0, head_size), body);

  AnswerHead head = ReadHead(target.host);
  hop.redirect = IsRedirect(head, head.Value("Location"));
  if (hop.redirect) {
    ExchangeJournal::KeepBody(record, Discard(head));
    EndExchange(head, hop.version);
    hop.settled = true;
    return head;
  }
  hop.answer = reader.ReadBody(head);
  ExchangeJournal::KeepBody(record, hop.answer);
  EndExchange(head, hop.version);
  hop.settled = true;
  if (head.status < 200 || head.status > 299) throw Error(head.status_line);
  return head;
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
  HeaderBudget budget;
  do {
    head = reader.ReadHead(budget);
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

std::string HttpClient::State::Discard(const AnswerHead& head) {
  if (!HasBody(head.status) || reader.Ended()) return {};
  connection.SetWait(limits.discard_wait);
  std::string body;
  try {
    body = reader.ReadBody(head);
  } catch (const Error&) {
    connection.Close();
  }
  connection.SetWait(limits.read_wait);
  return body;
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

ExchangeJournal& HttpClient::Journal() { return state_->journal; }

}  // namespace vkprobe::http
