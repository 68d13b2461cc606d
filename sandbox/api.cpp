#include "api.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "form.h"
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

ApiAnswer Error(int code, const std::string& message, const std::string& detail = "") {
  return {
      "{\"error\":{\"error_code\":" + std::to_string(code) + ",\"error_msg\":\"" + message + "\"}}",
      "error " + std::to_string(code) + " " + message + (detail.empty() ? "" : "; " + detail)};
}

ApiAnswer Response(const std::string& method, const std::string& value) {
  return {"{\"response\":" + value + "}", method + " answered"};
}

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The ids of a "uids" value ("1,2, 3"), leading zeros dropped so that each is a JSON number;
// nothing when an item is not decimal digits.
std::optional<std::vector<std::string>> SplitIds(std::string_view list) {
  std::vector<std::string> ids;
  while (true) {
    const size_t comma = list.find(',');
    std::string_view id = TrimSpaces(list.substr(0, comma));
    if (!id.empty()) {
      if (!IsDigits(id)) return std::nullopt;
      while (id.size() > 1 && id.front() == '0') id.remove_prefix(1);
      ids.emplace_back(id);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return ids;
}

std::string Profile(const std::string& id, const Name& name) {
  return "{\"uid\":" + id + ",\"first_name\":\"" + name.first + "\",\"last_name\":\"" + name.last +
         "\"}";
}

ApiAnswer GetProfiles(const Account& account, const std::vector<std::string>& lines) {
  std::vector<std::string> ids{account.user_id};
  if (const auto uids = FieldValue(lines, "uids")) {
    const auto listed = SplitIds(*uids);
    if (!listed) return Error(113, "Invalid user id");
    if (!listed->empty()) ids = *listed;
  }
  std::string profiles;
  for (const std::string& id : ids) {
    const Name& name = id == account.user_id ? kOwnName : kOtherNames[id.back() - '0'];
    if (!profiles.empty()) profiles += ',';
    profiles += Profile(id, name);
  }
  return Response("getProfiles", "[" + profiles + "]");
}

}  // namespace

ApiAnswer AnswerApiCall(const Account& account, const Sessions& sessions, std::string_view body,
                        std::time_t now) {
  const std::vector<std::string> lines = DecodeForm(body);
  if (FieldValue(lines, "api_id") != account.app_id) {
    return Error(101, "Invalid application API ID");
  }
  const auto sid = FieldValue(lines, "sid");
  if (!sid || !sessions.IsLive(*sid)) return Error(5, "User authorization failed");
  if (const SignatureVerdict verdict = CheckSignature(account.user_id, body, account.secret);
      !verdict.valid) {
    return Error(4, "Incorrect signature",
                 DigestedForLog(account.user_id, lines) + "; " + verdict.cause);
  }
  const std::string method = FieldValue(lines, "method").value_or("");
  if (method == "getProfiles") return GetProfiles(account, lines);
  if (method == "getUserSettings") return Response(method, "15");
  if (method == "friends.get") return Response(method, "[1045,20371,333148]");
  if (method == "getServerTime") return Response(method, std::to_string(now));
  return Error(3, "Unknown method passed");
}

}  // namespace vkprobe::sandbox
