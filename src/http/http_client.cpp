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
#include "http/cookie_fields.h"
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

std::chrono::microseconds Since(std::chrono::steady_clock::time_point start,
                                std::chrono::steady_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::microseconds>(at - start);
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
    connection.SetSendWait(limits.send_wait);
  }

  // What one hop of a call puts on the wire; `redirect`, `next`, `settled` and `answer` are
  // its outcome.
  struct HopPlan {
    std::uint64_t call;
    const HeaderLines& custom;
    const Url& first;
    const Url& target;
    std::string_view method;
    std::string_view version;
    const std::string* body;
    const std::vector<std::string>* form_lines;
    bool follow;  // a redirect answer is followed, not the last the call takes
    // Whose request goes out again as it was, if any.
    const Hop* repeated = nullptr;
    bool redirect = false;
    Url next = {};         // where a followed redirect leads
    bool settled = false;  // the answer has decided whether the connection stays
    std::string answer = {};
  };

  // One call: the request and every redirect hop; `form` is the body of a form post and
  // `form_lines` its lines.
  std::string Call(const HeaderLines& custom, const std::string& url, const std::string* form,
                   const std::vector<std::string>* form_lines);
  // A call of one hop that sends `sent`'s request bytes again.
  std::string Repeat(const Hop& sent);
  // RunHop with its journal entry, which is kept also when the hop fails.
  AnswerHead JournalHop(HopPlan& plan);
  // Sends the hop's request and reads its answer; a final status other than a success fails
  // with the status line once the body is read.
  // Offsets in `hop` count from `start`.
  AnswerHead RunHop(HopPlan& plan, Hop& hop, std::chrono::steady_clock::time_point start);
  // Keeps the open connection when it suits `target`, else opens a new one; true for a new.
  bool Connect(const Url& target);
  // The final head after any interim "100" answers, every block kept in `hop`; every block's
  // cookies are stored.
  AnswerHead ReadHead(const std::string& host, Hop& hop);
  // Where a followed redirect leads; fails on a target the call must not go to.
  Url NextTarget(const HopPlan& plan, const AnswerHead& head);
  // Reads a redirect answer's body with the short wait, for the journal only; whatever goes
  // wrong only costs the connection, since nobody needs that body.
  std::string Discard(const AnswerHead& head);
  // Keeps or closes the connection by the answer's Connection headers and the version.
  void SettleConnection(const AnswerHead& head, std::string_view version);

  Limits limits;
  Connection connection;
  AnswerReader reader;
  std::optional<CookieStore> cookies;
  http::Journal journal;
  // Set by the first form post and kept from then on, page requests included.
  std::string_view content_type;
  std::string_view connection_setting;
};

std::string HttpClient::State::Call(const HeaderLines& custom, const std::string& url,
                                    const std::string* form,
                                    const std::vector<std::string>* form_lines) {
  const std::string_view version = form ? kFormVersion : kPageVersion;
  std::string_view method = form ? "POST" : "GET";
  const std::string* body = form;
  // Before anything can fail, so that no two calls share a serial.
  const std::uint64_t call = journal.BeginCall();
  const Url first = SplitUrl(url);
  Url target = first;
  connection.SetDeadline(std::chrono::steady_clock::now() + limits.call_deadline);
  for (int redirects = 0;;) {
    HopPlan plan{.call = call,
                 .custom = custom,
                 .first = first,
                 .target = target,
                 .method = method,
                 .version = version,
                 .body = body,
                 .form_lines = form_lines,
                 .follow = redirects + 1 < kRedirectLimit};
    AnswerHead head = JournalHop(plan);
    if (!plan.redirect) return std::move(plan.answer);
    if (++redirects == kRedirectLimit) return {};
    if (head.status == 302 || head.status == 303) {
      method = "GET";
      body = nullptr;
      form_lines = nullptr;
    }
    target = std::move(plan.next);
  }
}

std::string HttpClient::State::Repeat(const Hop& sent) {
  const std::uint64_t call = journal.BeginCall();
  const Url target = SplitUrl(sent.url);
  connection.SetDeadline(std::chrono::steady_clock::now() + limits.call_deadline);
  const HeaderLines none;
  HopPlan plan{.call = call,
               .custom = none,
               .first = target,
               .target = target,
               .method = sent.method,
               .version = sent.version,
               .body = nullptr,
               .form_lines = nullptr,
               .follow = false,
               .repeated = &sent};
  JournalHop(plan);
  return std::move(plan.answer);
}

AnswerHead HttpClient::State::JournalHop(HopPlan& plan) {
  Hop hop = journal.Begin(plan.call, std::string(plan.method), plan.target.Text());
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t sent_before = connection.Sent();
  const std::uint64_t received_before = reader.Consumed();
  reader.ForgetReadTimes();
  auto end = [&] {
    if (reader.FirstRead()) hop.first_byte = Since(start, *reader.FirstRead());
    if (reader.LastRead()) hop.last_byte = Since(start, *reader.LastRead());
    hop.duration = Since(start, std::chrono::steady_clock::now());
    hop.bytes_sent = connection.Sent() - sent_before;
    hop.bytes_received = reader.Consumed() - received_before;
    journal.End(std::move(hop));
  };
  try {
    AnswerHead head = RunHop(plan, hop, start);
    end();
    return head;
  } catch (const std::exception& failure) {
    // Without an answer that decided its fate, the connection is in no known state.
    if (!plan.settled) connection.Close();
    hop.error = WholeMessage(failure);
    end();
    throw;
  }
}

AnswerHead HttpClient::State::RunHop(HopPlan& plan, Hop& hop,
                                     std::chrono::steady_clock::time_point start) {
  const Url& target = plan.target;
  if (target.scheme != "http") throw Error("IOHandler value is not valid");
  if (plan.repeated) {
    const Hop& sent = *plan.repeated;
    hop.target = sent.target;
    hop.version = sent.version;
    hop.request = sent.request;
    hop.head_size = sent.head_size;
    hop.request_headers = sent.request_headers;
    hop.form_lines = sent.form_lines;
  } else {
    RequestHead request{
        .method = plan.method,
        .target = target.Target(),
        .version = plan.version,
        .connection = connection_setting,
        .content_type = content_type,
        .content_length = plan.body ? std::optional(plan.body->size()) : std::nullopt,
        .custom_lines = &plan.custom.Lines(),
        // The caller's session line is meant for the host it named, not for wherever a
        // redirect points.
        .drop_custom_cookie = !target.SameOrigin(plan.first),
        .host = target.HostHeader(),
        .stored_cookies =
            cookies ? cookies->Select(target.host, target.directory, Now()) : std::nullopt,
    };
    hop.target = request.target;
    hop.version = plan.version;
    hop.request = BuildRequestHead(request, hop.request_headers);
    hop.head_size = hop.request.size();
    if (plan.body) hop.request += *plan.body;
    if (plan.form_lines) hop.form_lines = *plan.form_lines;
  }

  if (Connect(target)) hop.connected = Since(start, std::chrono::steady_clock::now());
  const std::string_view request = hop.request;
  connection.Send(request.substr(0, hop.head_size), request.substr(hop.head_size));
  hop.sent = Since(start, std::chrono::steady_clock::now());

  AnswerHead head = ReadHead(target.host, hop);
  plan.redirect = IsRedirect(head, head.Value("Location"));
  if (plan.redirect) {
    http::Journal::KeepBody(hop, Discard(head));
    SettleConnection(head, plan.version);
    plan.settled = true;
    if (plan.follow) {
      plan.next = NextTarget(plan, head);
      hop.followed_as_redirect = true;
    }
    return head;
  }
  plan.answer = reader.ReadBody(head);
  http::Journal::KeepBody(hop, plan.answer);
  SettleConnection(head, plan.version);
  plan.settled = true;
  if (head.status < 200 || head.status > 299) throw Error(head.status_line);
  return head;
}

bool HttpClient::State::Connect(const Url& target) {
  if (connection.IsOpen() &&
      (!EqualsIgnoreCase(connection.Host(), target.host) || connection.Port() != target.port ||
       reader.HasUnread() || connection.Readable())) {
    connection.Close();
  }
  if (connection.IsOpen()) return false;
  connection.Open(target.host, target.port);
  reader.Reset();
  return true;
}

AnswerHead HttpClient::State::ReadHead(const std::string& host, Hop& hop) {
  AnswerHead head;
  HeaderBudget budget;
  const std::uint64_t before = reader.Consumed();
  do {
    head = reader.ReadHead(budget);
    hop.blocks.push_back(head);
    if (!cookies) cookies.emplace();
    std::chrono::sys_seconds now = Now();
    for (const Header& header : head.headers) {
      if (IsSetCookieHeader(header.name)) cookies->Store(header.value, host, now);
    }
  } while (head.status == 100);
  hop.answer_head_size = reader.Consumed() - before;
  return head;
}

Url HttpClient::State::NextTarget(const HopPlan& plan, const AnswerHead& head) {
  Url next = ResolveLocation(plan.target, head.Value("Location"));
  // A form post's body holds the session; only its own origin may see it again.
  const bool repeats_body = plan.body && head.status != 302 && head.status != 303;
  if (repeats_body && !next.SameOrigin(plan.target)) {
    throw Error("Redirect to another host refused: " + next.Text());
  }
  if (next.scheme != "http") throw Error("IOHandler value is not valid");
  return next;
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

void HttpClient::State::SettleConnection(const AnswerHead& head, std::string_view version) {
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
  return state_->Call(CustomHeaders, url, nullptr, nullptr);
}

std::string HttpClient::PostForm(const std::string& url, std::vector<std::string>& lines) {
  std::string body = EncodeForm(lines);
  state_->content_type = kFormContentType;
  state_->connection_setting = kKeepAlive;
  Disconnect();
  return state_->Call(CustomHeaders, url, &body, &lines);
}

std::string HttpClient::Resend(const Hop& sent) {
  Disconnect();
  return state_->Repeat(sent);
}

void HttpClient::Disconnect() { state_->connection.Close(); }

http::Journal& HttpClient::Journal() { return state_->journal; }

}  // namespace vkprobe::http
