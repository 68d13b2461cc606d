#include "http/har_read.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "error.h"
#include "file/user_file_reader.h"
#include "http/har.h"
#include "http/url.h"

namespace vkprobe::http {

namespace {

using Json = nlohmann::json;
using std::chrono::microseconds;

constexpr double kLargestNumber = 1e15;
constexpr double kLargestStatus = 999;

// Where in the log a member is, for messages: "запись 3: response.status".
class Place {
 public:
  Place(const std::string& name, std::string where) : name_(name), where_(std::move(where)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw Error("Файл " + name_ +
                " не открыт как HAR: " + (where_.empty() ? what : where_ + ": " + what));
  }

  // The member `key` of `object`; null when it is absent or null.
  const Json* Member(const Json& object, const char* key) const {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
  }

  const Json& Required(const Json& object, const char* key, const char* path) const {
    const Json* member = Member(object, key);
    if (!member) Fail(std::string("нет поля ") + path);
    return *member;
  }

  const Json& Object(const Json& value, const char* path) const {
    if (!value.is_object()) Fail(std::string("поле ") + path + " — не объект");
    return value;
  }

  std::string Text(const Json& object, const char* key, const char* path) const {
    const Json* member = Member(object, key);
    if (!member) return {};
    if (!member->is_string()) Fail(std::string("поле ") + path + " — не строка");
    return member->get<std::string>();
  }

  // A number; `absent` when it is not there. HAR writes -1 for "not known". Bounded, so that
  // sizes and times (in ms) add up within their types: 10^15 ms are some 30000 years.
  double Number(const Json& object, const char* key, const char* path, double absent) const {
    const Json* member = Member(object, key);
    if (!member) return absent;
    if (!member->is_number()) Fail(std::string("поле ") + path + " — не число");
    const double value = member->get<double>();
    if (!(std::fabs(value) <= kLargestNumber))
      Fail(std::string("поле ") + path + " — вне пределов");
    return value;
  }

  const Json& Array(const Json& object, const char* key, const char* path) const {
    static const Json kEmpty = Json::array();
    const Json* member = Member(object, key);
    if (!member) return kEmpty;
    if (!member->is_array()) Fail(std::string("поле ") + path + " — не список");
    return *member;
  }

 private:
  const std::string& name_;
  std::string where_;
};

std::vector<Header> Headers(const Json& object, const char* path, const Place& place) {
  std::vector<Header> headers;
  for (const Json& item : place.Array(object, "headers", path)) {
    place.Object(item, path);
    headers.push_back({place.Text(item, "name", path), place.Text(item, "value", path)});
  }
  return headers;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Base64 as RFC 4648 has it, either alphabet, padded or not, line breaks skipped.
std::optional<std::string> FromBase64(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int bits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    if (text[i] == '\r' || text[i] == '\n') continue;
    const int digit = Base64Digit(text[i]);
    if (digit < 0) return std::nullopt;
    group = (group << 6) | static_cast<std::uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  for (; i < text.size(); ++i) {
    if (text[i] != '=') return std::nullopt;
  }
  return bytes;
}

// ISO 8601 as HAR writes it: "2026-12-22T10:19:50.123Z", any number of decimals, "Z" or an
// offset such as "+03:00".
std::optional<std::chrono::system_clock::time_point> TimeOf(const std::string& text) {
  using namespace std::chrono;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &length) != 6 ||
      length != 19) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                            std::chrono::day(day)};
  // The years the clock's nanoseconds reach, 1678 to 2261, and some to spare.
  if (!date.ok() || year < 1700 || year > 2200 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  auto time = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  std::string_view rest = std::string_view(text).substr(19);
  microseconds fraction{0};
  if (rest.starts_with('.')) {
    rest.remove_prefix(1);
    long long scale = 100000;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      fraction += microseconds((rest[digits] - '0') * scale);
      scale /= 10;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    rest.remove_prefix(digits);
  }
  if (rest == "Z") return time + fraction;
  int offset_hours = 0, offset_minutes = 0;
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':' ||
      std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d", &offset_hours, &offset_minutes) !=
          2) {
    return std::nullopt;
  }
  const minutes offset = hours(offset_hours) + minutes(offset_minutes);
  return time + fraction - (rest[0] == '+' ? offset : -offset);
}

microseconds Microseconds(double milliseconds) {
  return microseconds(std::llround(milliseconds * 1000.0));
}

// The request's target: the URL's path and query, without a fragment.
std::string TargetOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  const std::size_t path = rest.find_first_of("/?#");
  rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
  rest = rest.substr(0, rest.find('#'));
  std::string target = rest.starts_with('/') ? "" : "/";
  return target.append(rest);
}

// A form field as a line that DecodeFormLine reads back as the same name and value.
std::string FormLine(std::string_view name, std::string_view value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto encoded = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
        out += c;
      } else {
        out += '%';
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
      }
    }
    return out;
  };
  return encoded(name) + "=" + encoded(value);
}

// A size as the log gives it; -1 when it does not.
std::int64_t Size(const Json& object, const char* key, const char* path, const Place& place) {
  const double size = place.Number(object, key, path, -1);
  return size < 0 ? -1 : static_cast<std::int64_t>(size);
}

void ReadRequest(const Json& entry, Hop& hop, const Place& place) {
  const Json& request = place.Object(place.Required(entry, "request", "request"), "request");
  hop.method = place.Text(request, "method", "request.method");
  hop.url = place.Text(request, "url", "request.url");
  if (hop.method.empty()) place.Fail("нет поля request.method");
  if (hop.url.empty()) place.Fail("нет поля request.url");
  hop.target = TargetOf(hop.url);
  hop.version = place.Text(request, "httpVersion", "request.httpVersion");
  hop.request_headers = Headers(request, "request.headers", place);
  hop.logged_sizes =
      LoggedSizes{.request_head = Size(request, "headersSize", "request.headersSize", place),
                  .request_body = Size(request, "bodySize", "request.bodySize", place)};
  const Json* post = place.Member(request, "postData");
  // One the client could not even build, for a URL it cannot post to, was never written.
  if (hop.request_headers.empty() && !post && hop.logged_sizes->request_head == 0) {
    return;
  }
  hop.request = hop.method + " " + hop.target + " " + hop.version + "\r\n";
  for (const Header& header : hop.request_headers) {
    hop.request += header.name + ": " + header.value + "\r\n";
  }
  hop.request += "\r\n";
  hop.head_size = hop.request.size();
  if (post) {
    place.Object(*post, "request.postData");
    for (const Json& param : place.Array(*post, "params", "request.postData.params")) {
      place.Object(param, "request.postData.params");
      hop.form_lines.push_back(FormLine(place.Text(param, "name", "request.postData.params"),
                                        place.Text(param, "value", "request.postData.params")));
    }
    hop.request += place.Text(*post, "text", "request.postData.text");
  }
  hop.bytes_sent = hop.request.size();
}

void ReadResponse(const Json& entry, Hop& hop, const Place& place) {
  const Json& response = place.Object(place.Required(entry, "response", "response"), "response");
  const double status = place.Number(response, "status", "response.status", NAN);
  if (std::isnan(status)) place.Fail("нет поля response.status");
  if (status > kLargestStatus) place.Fail("поле response.status — не код ответа");
  AnswerHead block;
  block.status = status > 0 ? static_cast<int>(status) : -1;
  block.reason = place.Text(response, "statusText", "response.statusText");
  block.version = place.Text(response, "httpVersion", "response.httpVersion");
  block.headers = Headers(response, "response.headers", place);
  // A request that got no answer: no status, no version, no headers.
  if (block.status > 0 || !block.version.empty() || !block.headers.empty()) {
    block.status_line = block.version;
    if (block.status > 0) block.status_line.append(" ").append(std::to_string(block.status));
    if (!block.reason.empty()) block.status_line.append(" ").append(block.reason);
    hop.blocks.push_back(std::move(block));
  }
  if (const Json* content = place.Member(response, "content")) {
    place.Object(*content, "response.content");
    std::string text = place.Text(*content, "text", "response.content.text");
    if (place.Text(*content, "encoding", "response.content.encoding") == "base64") {
      std::optional<std::string> bytes = FromBase64(text);
      if (!bytes) place.Fail("поле response.content.text — не base64");
      text = std::move(*bytes);
    }
    hop.body = std::move(text);
    hop.logged_sizes->content = Size(*content, "size", "response.content.size", place);
    const Json* dropped = place.Member(*content, kDroppedMember);
    hop.body_dropped = dropped && dropped->is_boolean() && dropped->get<bool>();
  }
  // A browser writes the bytes as they came, compressed perhaps, and the content unpacked.
  const double body_size = place.Number(response, "bodySize", "response.bodySize", -1);
  hop.body_size = std::max<std::uint64_t>(
      hop.body.size(), body_size > 0 ? static_cast<std::uint64_t>(body_size) : 0);
  const double head_size = place.Number(response, "headersSize", "response.headersSize", -1);
  hop.answer_head_size = head_size > 0 ? static_cast<std::uint64_t>(head_size) : 0;
  if (!hop.blocks.empty()) hop.bytes_received = hop.answer_head_size + hop.body_size;
}

// The marks of the hop from the log's phases, each running on from the one before; -1 is a
// phase that did not happen.
void ReadTimings(const Json& entry, Hop& hop, const Place& place) {
  const Json* timings = place.Member(entry, "timings");
  const Json none = Json::object();
  const Json& phases = timings ? place.Object(*timings, "timings") : none;
  const auto phase = [&](const char* key, const char* path) {
    const double value = place.Number(phases, key, path, -1);
    return value < 0 ? std::nullopt : std::optional(Microseconds(value));
  };
  // Before the connection: time the hop spent waiting, which the journal has no mark for.
  microseconds at = phase("blocked", "timings.blocked").value_or(microseconds{0}) +
                    phase("dns", "timings.dns").value_or(microseconds{0});
  if (const auto connect = phase("connect", "timings.connect")) hop.connected = at += *connect;
  hop.sent = at += phase("send", "timings.send").value_or(microseconds{0});
  hop.first_byte = at += phase("wait", "timings.wait").value_or(microseconds{0});
  hop.last_byte = at += phase("receive", "timings.receive").value_or(microseconds{0});
  const double time = place.Number(entry, "time", "time", -1);
  hop.duration = time < 0 ? at : Microseconds(time);
}

Hop EntryHop(const Json& entry, const Place& place) {
  place.Object(entry, "entries");
  Hop hop;
  const std::string started = place.Text(entry, "startedDateTime", "startedDateTime");
  if (started.empty()) place.Fail("нет поля startedDateTime");
  const auto time = TimeOf(started);
  if (!time) place.Fail("startedDateTime «" + started + "» — не время ISO 8601");
  hop.started = *time;
  ReadRequest(entry, hop, place);
  ReadResponse(entry, hop, place);
  ReadTimings(entry, hop, place);
  // The program writes it in the entry, Chrome in the response.
  hop.error = place.Text(entry, "_error", "_error");
  if (hop.error.empty()) hop.error = place.Text(entry["response"], "_error", "response._error");
  return hop;
}

// Where the answer of `hop` sent the client, as an absolute URL; empty when nowhere.
std::string RedirectTarget(const Hop& hop, const std::string& redirect_url) {
  if (redirect_url.empty()) return {};
  try {
    return ResolveLocation(SplitUrl(hop.url), redirect_url).Text();
  } catch (const Error&) {
    return {};  // a target the client could not have followed
  }
}

}  // namespace

std::vector<Hop> HarHops(std::string_view text, const std::string& name) {
  const Place file(name, "");
  Json log;
  try {
    log = Json::parse(text);
  } catch (const Json::parse_error& error) {
    file.Fail("это не JSON (ошибка у байта " + std::to_string(error.byte) + ")");
  } catch (const Json::out_of_range&) {
    file.Fail("в нём число, которое не умещается в double");
  }
  if (!log.is_object()) file.Fail("нет объекта log");
  const Json& root = file.Object(file.Required(log, "log", "log"), "log");
  const Json& entries = file.Required(root, "entries", "log.entries");
  if (!entries.is_array()) file.Fail("поле log.entries — не список");

  std::vector<Hop> hops;
  hops.reserve(entries.size());
  std::string redirect;  // where the entry before sent the client
  std::uint64_t call = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Place place(name, "запись " + std::to_string(i + 1));
    Hop hop = EntryHop(entries[i], place);
    if (!hops.empty() && !redirect.empty() && redirect == hop.url) {
      hops.back().followed_as_redirect = true;
    } else {
      ++call;
    }
    hop.call = call;
    const Json& response = entries[i]["response"];
    redirect = RedirectTarget(hop, place.Text(response, "redirectURL", "response.redirectURL"));
    hops.push_back(std::move(hop));
  }
  return hops;
}

std::vector<Hop> ReadHarFile(const std::string& path) {
  return HarHops(file::ReadUserFile(path, {"the HAR file", kMaxHarFileBytes}), path);
}

}  // namespace vkprobe::http
