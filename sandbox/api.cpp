#include "api.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "answer.h"
#include "form.h"
#include "protocol_names.h"
#include "request/answer_view.h"
#include "signature.h"

namespace vkprobe::sandbox {

namespace {

struct Name {
  const char* first;
  const char* last;
};

// The account's own name, and made-up ones for anybody else, picked by the id's last digit.
constexpr Name kOwnName{"Иван", "Петров"};
constexpr Name kOtherNames[10] = {
    {"Анна", "Смирнова"},   {"Сергей", "Кузнецов"}, {"Мария", "Попова"},   {"Дмитрий", "Соколов"},
    {"Ольга", "Лебедева"},  {"Алексей", "Козлов"},  {"Елена", "Новикова"}, {"Николай", "Морозов"},
    {"Татьяна", "Волкова"}, {"Михаил", "Орлов"},
};

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The ids of a "uids" value ("1,2, 3"), leading zeros dropped so that each is a number;
// nothing when an item is not decimal digits.
std::optional<std::vector<std::string>> SplitIds(std::string_view list) {
  // An empty list is a success, distinct from nullopt: "" and " , " give no ids, and "1,,2" gives
  // two.
  std::vector<std::string> ids;
  while (true) {
    const size_t comma = list.find(',');
    std::string_view id = TrimSpaces(list.substr(0, comma));
    if (!id.empty()) {
      // The last digit always stays: "007" becomes "7" and "000" becomes "0".
      if (!IsDigits(id)) return std::nullopt;
      while (id.size() > 1 && id.front() == '0') id.remove_prefix(1);
      ids.emplace_back(id);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return ids;
}

}  // namespace

std::string ErrorMessage(int code) {
  switch (code) {
    case 1:
      return "Unknown error occurred";
    case 2:
      return "Application is disabled";
    case 3:
      return "Unknown method passed";
    case 4:
      return "Incorrect signature";
    case 5:
      return "User authorization failed";
    case 6:
      return "Too many requests per second";
    case 7:
      return "Permission to perform this action is denied";
    case 9:
      return "Flood control";
    case 10:
      return "Internal server error";
    case 14:
      return "Captcha needed";
    case 15:
      return "Access denied";
    case 100:
      return "One of the parameters specified was missing or invalid";
    case 101:
      return "Invalid application API ID";
    case 113:
      return "Invalid user id";
    default:
      return "";
  }
}

struct Api::Call {
  std::vector<std::string> lines;
  std::string_view body;
  Wire wire;
  Now now;

  ApiAnswer Error(int code, const std::string& detail = "", const std::string& log = "",
                  std::vector<std::pair<std::string, Value>> more = {}) const {
    const std::string message = ErrorMessage(code) + (detail.empty() ? "" : ": " + detail);
    std::vector<Value> params;
    for (const std::string& line : lines) {
      const std::size_t equals = line.find('=');
      params.push_back(
          Object({{"key", String(line.substr(0, equals))},
                  {"value", String(equals == std::string::npos ? "" : line.substr(equals + 1))}}));
    }
    std::vector<std::pair<std::string, Value>> members = {
        {std::string(protocol::kErrorCode), Number(std::to_string(code))},
        {std::string(protocol::kErrorMsg), String(message)},
        {"request_params", List("param", std::move(params))}};
    for (auto& member : more) members.push_back(std::move(member));
    return {Written(wire, std::string(protocol::kError), Object(members)), ContentType(wire.format),
            "error " + std::to_string(code) + " " + message + (log.empty() ? "" : "; " + log)};
  }

  ApiAnswer Response(const std::string& method, const Value& value) const {
    return {Written(wire, "response", value), ContentType(wire.format), method + " answered"};
  }
};

Api::Api(Account account, const Sessions& sessions, Behaviour behaviour)
    : account_(std::move(account)), sessions_(sessions), behaviour_(behaviour) {}

ApiAnswer Api::Answer(std::string_view body, Now now) {
  Call call{DecodeForm(body), body, {}, now};
  for (const std::string& line : call.lines) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && Lower(line.substr(0, equals)) == protocol::kFormat) {
      call.wire.format = Lower(line.substr(equals + 1)) == "json" ? Format::kJson : Format::kXml;
    }
  }
  if (const auto callback = FieldValue(call.lines, protocol::kCallback)) {
    if (!request::IsCallbackName(*callback)) return call.Error(100, "callback is invalid");
    call.wire = {Format::kJsonp, *callback};
  }
  return Checked(call);
}

bool Api::OverRate(std::int64_t now_ms) {
  const std::lock_guard lock(mutex_);
  while (!recent_calls_.empty() && now_ms - recent_calls_.front() >= kRateWindowMs) {
    recent_calls_.pop_front();
  }
  if (recent_calls_.size() >= kCallsPerSecond) return true;
  recent_calls_.push_back(now_ms);
  return false;
}

ApiAnswer Api::Checked(Call& call) {
  const std::vector<std::string>& lines = call.lines;
  if (FieldValue(lines, protocol::kApiId) != account_.app_id) return call.Error(101);
  const auto sid = FieldValue(lines, protocol::kSid);
  if (!sid || !sessions_.IsLive(*sid)) return call.Error(5);
  if (const SignatureVerdict verdict = CheckSignature(account_.user_id, call.body, account_.secret);
      !verdict.valid) {
    return call.Error(4, "", DigestedForLog(account_.user_id, lines) + "; " + verdict.cause);
  }
  if (behaviour_.fail != 0) return call.Error(behaviour_.fail, "", "forced by --fail");
  if (behaviour_.rate_limit && OverRate(call.now.milliseconds)) return call.Error(6);
  const std::string method = FieldValue(lines, protocol::kMethod).value_or("");
  if (behaviour_.captcha == Behaviour::Captcha::kAlways || method == "wall.post") {
    const bool asks = behaviour_.captcha != Behaviour::Captcha::kOff;
    const auto captcha_sid = FieldValue(lines, protocol::kCaptchaSid);
    const auto captcha_key = FieldValue(lines, protocol::kCaptchaKey);
    if (asks && !(captcha_sid && captcha_key && captchas_.Solve(*captcha_sid, *captcha_key))) {
      const std::string new_sid = captchas_.Open();
      return call.Error(
          14, "", captcha_sid ? "the captcha was not solved" : "",
          {{std::string(protocol::kCaptchaSid), String(new_sid)},
           {std::string(protocol::kCaptchaImg), String(origin_ + "/captcha.php?sid=" + new_sid)}});
    }
  }
  if (method == "wall.post") return WallPost(call);
  if (method == "getProfiles") {
    std::vector<std::string> ids{account_.user_id};
    if (const auto uids = FieldValue(lines, "uids")) {
      const auto listed = SplitIds(*uids);
      if (!listed) return call.Error(113);
      if (!listed->empty()) ids = *listed;
    }
    std::vector<Value> profiles;
    for (const std::string& id : ids) {
      const Name& name = id == account_.user_id ? kOwnName : kOtherNames[id.back() - '0'];
      profiles.push_back(Object({{"uid", Number(id)},
                                 {"first_name", String(name.first)},
                                 {"last_name", String(name.last)}}));
    }
    return call.Response(method, List("user", std::move(profiles)));
  }
  if (method == "getUserSettings") return call.Response(method, Number("15"));
  if (method == "friends.get") {
    return call.Response(method, List("uid", {Number("1045"), Number("20371"), Number("333148")}));
  }
  if (method == "getServerTime")
    return call.Response(method, Number(std::to_string(call.now.seconds)));
  return call.Error(3);
}

ApiAnswer Api::WallPost(Call& call) {
  const auto message = FieldValue(call.lines, "message");
  if (!message || message->empty()) return call.Error(100, "message is undefined");
  std::int64_t post_id = 0;
  {
    const std::lock_guard lock(mutex_);
    const std::int64_t now = call.now.milliseconds;
    std::erase_if(recent_posts_,
                  [&](const auto& post) { return now - post.second >= kFloodWindowMs; });
    if (behaviour_.flood_control && recent_posts_.contains(*message)) {
      return call.Error(9, "", "the same text within a minute");
    }
    recent_posts_[*message] = now;
    post_id = ++posts_;
  }
  return call.Response("wall.post", Object({{"post_id", Number(std::to_string(post_id))}}));
}

}  // namespace vkprobe::sandbox
