#include "http/har.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "http/ascii.h"
#include "http/cookie_fields.h"
#include "http/form_body.h"

namespace vkprobe::http {

namespace {

// Ordered: members stay in the order browsers write them.
using Json = nlohmann::ordered_json;
using std::chrono::microseconds;

constexpr char kHarVersion[] = "1.2";
constexpr char kCreator[] = "vkprobe";

// Well-formed UTF-8 as JSON takes it: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, lowest = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, lowest = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, lowest = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    encoded += kDigits[(group >> 18) & 63];
    encoded += kDigits[(group >> 12) & 63];
    encoded += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    encoded += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return encoded;
}

// ISO 8601 in UTC with milliseconds, as browsers write startedDateTime.
std::string IsoTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto milliseconds_since = floor<milliseconds>(time);
  const auto day = floor<days>(milliseconds_since);
  const year_month_day date{day};
  const hh_mm_ss clock{milliseconds_since - day};
  char text[32];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
      static_cast<long>(clock.seconds().count()), static_cast<long>(clock.subseconds().count()));
  return text;
}

double Milliseconds(microseconds time) { return static_cast<double>(time.count()) / 1000.0; }

// The value of the first header called `name` (ignoring case); "" when there is none.
std::string FirstValue(const std::vector<Header>& headers, std::string_view name) {
  for (const Header& header : headers) {
    if (EqualsIgnoreCase(header.name, name)) return header.value;
  }
  return {};
}

bool IsSetCookie(const Header& header) {
  return EqualsIgnoreCase(header.name, "Set-Cookie") ||
         EqualsIgnoreCase(header.name, "Set-Cookie2");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The values of the session that `mask` names, as the hops sent them in a form or a Cookie
// line or were set them by a Set-Cookie: the longest first, so that a value holding another
// is replaced whole.
std::vector<std::string> SessionValuesOf(const std::vector<const Hop*>& hops, const HarMask& mask) {
  std::vector<std::string> values;
  auto add = [&values](std::string value) {
    if (!value.empty()) values.push_back(std::move(value));
  };
  auto is_cookie = [&](std::string_view name) { return EqualsIgnoreCase(name, mask.cookie); };
  for (const Hop* hop : hops) {
    for (const std::string& line : hop->form_lines) {
      const FormField field = DecodeFormLine(line);
      if (field.name == mask.field) add(field.value);
    }
    for (const Header& header : hop->request_headers) {
      if (!EqualsIgnoreCase(header.name, "Cookie")) continue;
      for (const SentCookie& cookie : SentCookies(header.value)) {
        if (is_cookie(cookie.name)) add(cookie.value);
      }
    }
    for (const AnswerBlock& block : hop->blocks) {
      for (const Header& header : block.headers) {
        if (!IsSetCookie(header)) continue;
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
        if (text[p] == '%' && p + 2 < text.size() && HexDigit(text[p + 1]) >= 0 &&
            HexDigit(text[p + 2]) >= 0 &&
            static_cast<char>(HexDigit(text[p + 1]) * 16 + HexDigit(text[p + 2])) == want) {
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
    if (!EqualsIgnoreCase(header.name, "Cookie")) continue;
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
        {"mimeType", masker.Text(FirstValue(hop.request_headers, "Content-Type"))},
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
Json Content(const Hop& hop, const AnswerBlock* answer, const Masker& masker) {
  Json content = {
      {"size",
       hop.logged_sizes ? hop.logged_sizes->content : static_cast<std::int64_t>(hop.body.size())},
      {"mimeType", answer ? masker.Text(FirstValue(answer->headers, "Content-Type")) : ""}};
  const std::string body = masker.Text(hop.body);
  if (IsUtf8(body)) {
    content["text"] = body;
  } else {
    content["text"] = Base64(body);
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
  const AnswerBlock* answer = hop.Final();
  Json cookies = Json::array();
  if (answer) {
    for (const Header& header : answer->headers) {
      if (IsSetCookie(header)) cookies.push_back(ResponseCookie(header, masker));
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
          {"redirectURL", masker.Text(FirstValue(headers, "Location"))},
          {"headersSize", answer ? static_cast<std::int64_t>(hop.answer_head_size) : -1},
          {"bodySize", answer ? static_cast<std::int64_t>(hop.body_size) : -1}};
}

struct Phases {
  microseconds connect{-1};  // -1: on a connection kept from before
  microseconds send{0};
  microseconds wait{0};
  microseconds receive{0};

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
  if (hop.connected) phases.connect = at = *hop.connected;
  auto run_to = [&](const std::optional<microseconds>& mark, microseconds& phase) {
    phase = std::max((mark ? *mark : hop.duration) - at, microseconds{0});
    at = mark ? *mark : at;
    return mark.has_value();
  };
  run_to(hop.sent, phases.send) && run_to(hop.first_byte, phases.wait) &&
      run_to(hop.last_byte, phases.receive);
  return phases;
}

Json Entry(const Hop& hop, const Masker& masker) {
  const Phases phases = PhasesOf(hop);
  Json entry = {{"startedDateTime", IsoTime(hop.started)},
                {"time", Milliseconds(phases.Total())},
                {"request", Request(hop, masker)},
                {"response", Response(hop, masker)},
                {"cache", Json::object()},
                {"timings",
                 {{"blocked", -1},
                  {"dns", -1},
                  {"connect", phases.connect.count() < 0 ? -1.0 : Milliseconds(phases.connect)},
                  {"send", Milliseconds(phases.send)},
                  {"wait", Milliseconds(phases.wait)},
                  {"receive", Milliseconds(phases.receive)},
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
