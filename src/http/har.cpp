#include "http/har.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "http/ascii.h"
#include "http/cookie_fields.h"
#include "http/form_body.h"
#include "http/iso_time.h"
#include "protocol_names.h"
#include "text/base64.h"
#include "text/bytes.h"
#include "text/duration.h"
#include "text/text.h"

namespace vkprobe::http {

namespace {

// Ordered: members stay in the order browsers write them.
using Json = nlohmann::ordered_json;
using std::chrono::microseconds;

constexpr char kHarVersion[] = "1.2";
constexpr char kCreator[] = "vkprobe";

// The values of the session that `mask` names, as the hops sent them in a form or a Cookie
// line or were set them by a Set-Cookie: the longest first, so that a value holding another
// is replaced whole. One of whitespace alone hides nothing, and masked it would take every
// space of the log with it.
std::vector<std::string> SessionValuesOf(const std::vector<const Hop*>& hops, const HarMask& mask) {
  std::vector<std::string> values;
  auto add = [&values](std::string value) {
    if (value.find_first_not_of(" \t\r\n") != std::string::npos) values.push_back(std::move(value));
  };
  auto is_cookie = [&](std::string_view name) { return EqualsIgnoreCase(name, mask.cookie); };
  for (const Hop* hop : hops) {
    for (const std::string& line : hop->form_lines) {
      const FormField field = DecodeFormLine(line);
      if (field.name == mask.field) add(field.value);
    }
    for (const Header& header : hop->request_headers) {
      if (!EqualsIgnoreCase(header.name, protocol::kCookieHeader)) continue;
      for (const SentCookie& cookie : SentCookies(header.value)) {
        if (is_cookie(cookie.name)) add(cookie.value);
      }
    }
    for (const AnswerHead& block : hop->blocks) {
      for (const Header& header : block.headers) {
        if (!IsSetCookieHeader(header.name)) continue;
        const SetCookie cookie = ParseSetCookie(header.value);
        if (is_cookie(cookie.name)) add(cookie.value);
      }
    }
  }
  std::sort(values.begin(), values.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Puts the mask over the session's values: the values HarMask names, as the hops sent them
// in a form or a Cookie line or were set them by a Set-Cookie, are replaced wherever they
// occur in any text of the log, as they stand or percent-encoded; nothing beside them
// changes. With no mask every text stays as it is.
class Masker {
 public:
  // `values` as SessionValues gives them: the longest first.
  explicit Masker(const std::vector<std::string>& values) : values_(values) {}

  std::string Text(std::string_view text) const {
    std::string masked(text);
    for (const std::string& value : values_) masked = Replaced(masked, value);
    return masked;
  }

 private:
  // The length of the longest text at `at` that reads `value` with any of its bytes as "%XX"
  // (either case) and a space as "+"; 0 when none does. A "%" of the value may stand as it is
  // before two hex digits ("%25" of a raw session id), so both readings of a "%" are followed.
  static std::size_t MatchAt(std::string_view text, std::size_t at, std::string_view value) {
    const char first = value.front();
    if (text[at] != first && text[at] != '%' && !(first == ' ' && text[at] == '+')) return 0;
    std::vector<std::size_t> ends = {at};
    std::vector<std::size_t> next;
    for (const char want : value) {
      next.clear();
      for (const std::size_t p : ends) {
        if (p >= text.size()) continue;
        if (text[p] == want || (want == ' ' && text[p] == '+')) next.push_back(p + 1);
        if (text[p] == '%' && p + 2 < text.size() && text::HexValue(text[p + 1]) >= 0 &&
            text::HexValue(text[p + 2]) >= 0 &&
            static_cast<char>(text::HexValue(text[p + 1]) * 16 + text::HexValue(text[p + 2])) ==
                want) {
          next.push_back(p + 3);
        }
      }
      if (next.empty()) return 0;
      std::sort(next.begin(), next.end());
      next.erase(std::unique(next.begin(), next.end()), next.end());
      std::swap(ends, next);
    }
    return ends.back() - at;
  }

  static std::string Replaced(const std::string& text, std::string_view value) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t length = MatchAt(text, i, value);
      if (length > 0) {
        out += kMaskText;
        i += length;
      } else {
        out += text[i++];
      }
    }
    return out;
  }

  const std::vector<std::string>& values_;
};

Json Headers(const std::vector<Header>& headers, const Masker& masker) {
  Json list = Json::array();
  for (const Header& header : headers) {
    list.push_back({{"name", masker.Text(header.name)}, {"value", masker.Text(header.value)}});
  }
  return list;
}

Json NameValue(const FormField& field, const Masker& masker) {
  return {{"name", masker.Text(field.name)}, {"value", masker.Text(field.value)}};
}

Json QueryString(std::string_view url, const Masker& masker) {
  Json list = Json::array();
  const std::size_t question = url.find('?');
  if (question == std::string_view::npos) return list;
  std::string_view query = url.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    // Masked before decoding too: a session id holding "%" decodes into bytes of its own.
    if (amp != 0) {
      list.push_back(NameValue(DecodeFormLine(masker.Text(query.substr(0, amp))), masker));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return list;
}

Json Request(const Hop& hop, const Masker& masker) {
  const std::size_t head_size = std::min(hop.head_size, hop.request.size());
  const std::string_view body = std::string_view(hop.request).substr(head_size);
  Json cookies = Json::array();
  for (const Header& header : hop.request_headers) {
    if (!EqualsIgnoreCase(header.name, protocol::kCookieHeader)) continue;
    for (const SentCookie& cookie : SentCookies(header.value)) {
      cookies.push_back({{"name", masker.Text(cookie.name)}, {"value", masker.Text(cookie.value)}});
    }
  }
  Json request = {{"method", masker.Text(hop.method)},
                  {"url", masker.Text(hop.url)},
                  {"httpVersion", masker.Text(hop.version)},
                  {"headers", Headers(hop.request_headers, masker)},
                  {"queryString", QueryString(hop.url, masker)},
                  {"cookies", cookies},
                  {"headersSize", hop.logged_sizes ? hop.logged_sizes->request_head
                                                   : static_cast<std::int64_t>(head_size)},
                  {"bodySize", hop.logged_sizes ? hop.logged_sizes->request_body
                                                : static_cast<std::int64_t>(body.size())}};
  if (!body.empty() || !hop.form_lines.empty()) {
    Json params = Json::array();
    for (const std::string& line : hop.form_lines) {
      params.push_back(NameValue(DecodeFormLine(line), masker));
    }
    request["postData"] = {
        {"mimeType", masker.Text(HeaderValue(hop.request_headers, "Content-Type"))},
        {"params", params},
        {"text", masker.Text(body)}};
  }
  return request;
}

Json ResponseCookie(const Header& header, const Masker& masker) {
  const SetCookie cookie = ParseSetCookie(header.value);
  Json json = {{"name", masker.Text(cookie.name)}, {"value", masker.Text(cookie.value)}};
  if (cookie.path) json["path"] = masker.Text(*cookie.path);
  if (cookie.domain) json["domain"] = masker.Text(*cookie.domain);
  if (cookie.expires) json["expires"] = IsoTime(*cookie.expires);
  json["httpOnly"] = cookie.http_only;
  json["secure"] = cookie.secure;
  if (cookie.same_site) json["sameSite"] = masker.Text(*cookie.same_site);
  return json;
}

// The body masked as bytes, before it is told as text or as base64.
Json Content(const Hop& hop, const AnswerHead* answer, const Masker& masker) {
  Json content = {{"size", hop.logged_sizes ? hop.logged_sizes->content
                                            : static_cast<std::int64_t>(hop.body.size())},
                  {"mimeType", answer ? masker.Text(answer->Value("Content-Type")) : ""}};
  const std::string body = masker.Text(hop.body);
  if (text::IsUtf8(body)) {
    content["text"] = body;
  } else {
    content["text"] = text::Base64(body);
    content["encoding"] = "base64";
  }
  if (hop.body_dropped) {
    content["comment"] = "the body was dropped to keep the journal within its memory budget";
    content[kDroppedMember] = true;
  } else if (hop.BodyCut()) {
    content["comment"] = "only the first " + std::to_string(hop.body.size()) + " bytes were kept";
  }
  return content;
}

Json Response(const Hop& hop, const Masker& masker) {
  const AnswerHead* answer = hop.Final();
  Json cookies = Json::array();
  if (answer) {
    for (const Header& header : answer->headers) {
      if (IsSetCookieHeader(header.name)) cookies.push_back(ResponseCookie(header, masker));
    }
  }
  const std::vector<Header> no_headers;
  const std::vector<Header>& headers = answer ? answer->headers : no_headers;
  return {{"status", answer && answer->status >= 0 ? answer->status : 0},
          {"statusText", answer ? masker.Text(answer->reason) : ""},
          {"httpVersion", answer ? masker.Text(answer->version) : ""},
          {"headers", Headers(headers, masker)},
          {"cookies", cookies},
          {"content", Content(hop, answer, masker)},
          {"redirectURL", masker.Text(HeaderValue(headers, "Location"))},
          {"headersSize", answer ? static_cast<std::int64_t>(hop.answer_head_size) : -1},
          {"bodySize", answer ? static_cast<std::int64_t>(hop.body_size) : -1}};
}

struct Phases {
  microseconds connect{-1};  // -1: on a connection kept from before
  microseconds send{0};
  microseconds wait{0};
  microseconds receive{0};

  // The -1 of a kept connection counts as zero here; added as it is, it would take a microsecond
  // off the sum.
  microseconds Total() const { return std::max(connect, microseconds{0}) + send + wait + receive; }
};

// Each phase runs from one mark to the next. A failed hop's time after the last mark it
// reached goes to the phase it failed in; one that reached none failed connecting.
Phases PhasesOf(const Hop& hop) {
  Phases phases;
  if (!hop.connected && !hop.sent) {
    phases.connect = hop.duration;
    return phases;
  }
  microseconds at{0};
  // Marks are measured from the hop's start, so the first one is itself the connect time. On a
  // kept connection `at` stays 0 and sending starts there.
  if (hop.connected) phases.connect = at = *hop.connected;
  auto run_to = [&](const std::optional<microseconds>& mark, microseconds& phase) {
    // A missing mark means the hop ended in this phase, so the phase runs to the hop's full
    // duration. A mark earlier than the one before it gives 0, not a negative time.
    phase = std::max((mark ? *mark : hop.duration) - at, microseconds{0});
    at = mark ? *mark : at;
    return mark.has_value();
  };
  // The chain stops at the first missing mark and leaves the later phases at 0. With connected at
  // 300, sent at 500, no first byte and a duration of 2500, send is 200, wait 2000 and receive 0.
  run_to(hop.sent, phases.send) && run_to(hop.first_byte, phases.wait) &&
      run_to(hop.last_byte, phases.receive);
  return phases;
}

Json Entry(const Hop& hop, const Masker& masker) {
  const Phases phases = PhasesOf(hop);
  Json entry = {
      {"startedDateTime", IsoTime(hop.started)},
      {"time", text::Milliseconds(phases.Total())},
      {"request", Request(hop, masker)},
      {"response", Response(hop, masker)},
      {"cache", Json::object()},
      {"timings",
       {{"blocked", -1},
        {"dns", -1},
        {"connect", phases.connect.count() < 0 ? -1.0 : text::Milliseconds(phases.connect)},
        {"send", text::Milliseconds(phases.send)},
        {"wait", text::Milliseconds(phases.wait)},
        {"receive", text::Milliseconds(phases.receive)},
        {"ssl", -1}}}};
  if (!hop.error.empty()) entry["_error"] = masker.Text(hop.error);
  return entry;
}

}  // namespace

HarPieces::HarPieces(const std::vector<const Hop*>& hops, const std::optional<HarMask>& mask)
    : session_values_(mask ? SessionValuesOf(hops, *mask) : std::vector<std::string>{}) {
  // The log with no entries, split where they go.
  const Json log = {{"log",
                     {{"version", kHarVersion},
                      {"creator", {{"name", kCreator}, {"version", VKPROBE_VERSION}}},
                      {"entries", Json::array()}}}};
  const std::string empty = log.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  const std::size_t entries = empty.find("[]");
  head_ = empty.substr(0, entries + 1);
  end_ = empty.substr(entries + 1);
}

std::string HarPieces::Entry(const Hop& hop) {
  // An entry sits three levels deep; its dump holds no line break of its own but those of
  // the layout, since JSON escapes them in strings.
  static constexpr char kIndent[] = "      ";
  const Masker masker(session_values_);
  // Bytes that are not UTF-8 in a header or a field show as U+FFFD; bodies went as base64.
  const std::string entry =
      http::Entry(hop, masker).dump(2, ' ', false, Json::error_handler_t::replace);
  std::string piece = entries_ == 0 ? head_ + "\n" : ",\n";
  piece.reserve(piece.size() + entry.size() + entry.size() / 8 + 8);
  piece += kIndent;
  for (std::size_t from = 0; from < entry.size();) {
    const std::size_t line_end = std::min(entry.find('\n', from), entry.size());
    piece.append(entry, from, line_end - from);
    if (line_end == entry.size()) break;
    piece += '\n';
    piece += kIndent;
    from = line_end + 1;
  }
  ++entries_;
  return piece;
}

std::string HarPieces::End() { return entries_ == 0 ? head_ + end_ : "\n    " + end_; }

std::string HarText(const std::vector<const Hop*>& hops, const std::optional<HarMask>& mask) {
  HarPieces pieces(hops, mask);
  std::string text;
  for (const Hop* hop : hops) text += pieces.Entry(*hop);
  return text + pieces.End();
}

}  // namespace vkprobe::http
