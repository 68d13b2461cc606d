#include "request/service_error.h"

#include "json/json_view.h"
#include "protocol_names.h"
#include "request/answer_view.h"
#include "text/bytes.h"
#include "xml/xml_view.h"

namespace vkprobe::request {

namespace {

std::string_view Unquoted(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    return token.substr(1, token.size() - 2);
  }
  return token;
}

std::optional<ServiceError> JsonErrorOf(std::string_view answer) {
  if (!json::IsObjectWithMember(answer, protocol::kError)) return std::nullopt;
  const auto member = [&](std::string_view name) {
    return std::string(Unquoted(json::MemberToken(answer, {protocol::kError, name}).value_or("")));
  };
  return ServiceError{.code = member(protocol::kErrorCode),
                      .message = member(protocol::kErrorMsg),
                      .captcha_sid = member(protocol::kCaptchaSid),
                      .captcha_img = member(protocol::kCaptchaImg)};
}

std::optional<ServiceError> XmlErrorOf(std::string_view answer) {
  if (xml::RootName(answer) != protocol::kError) return std::nullopt;
  const auto element = [&](std::string_view name) {
    return std::string(
        text::TrimWhitespace(xml::ElementText(answer, {protocol::kError, name}).value_or("")));
  };
  return ServiceError{.code = element(protocol::kErrorCode),
                      .message = element(protocol::kErrorMsg),
                      .captcha_sid = element(protocol::kCaptchaSid),
                      .captcha_img = element(protocol::kCaptchaImg)};
}

// The parameter a message of code 100 names: "…: message is undefined" names "message". The
// first ": " ends the service's own words; a later one is in the detail, which may quote a
// value ("…: url is invalid: http://…").
std::string NamedParameter(std::string_view message) {
  const std::size_t colon = message.find(": ");
  if (colon == std::string_view::npos) return "";
  std::string_view rest = message.substr(colon + 2);
  rest = rest.substr(0, rest.find(' '));
  return std::string(rest);
}

}  // namespace

std::optional<ServiceError> ServiceErrorOf(std::string_view answer) {
  if (auto error = JsonErrorOf(answer)) return error;
  if (const auto call = SplitJsonp(answer)) return JsonErrorOf(call->json);
  return XmlErrorOf(answer);
}

std::string ServiceErrorHint(const ServiceError& error) {
  const std::string& code = error.code;
  if (code == "1") return "неизвестная ошибка сервиса: повторите вызов позже";
  if (code == "2") return "приложение отключено: включите его или вызывайте с test_mode=1";
  if (code == "3") return "неизвестный метод: проверьте строку method=";
  if (code == "4")
    return "подпись не сошлась: проверьте её (vkprobe-call --check-sig, вкладка «Подпись»)";
  if (code == "5") return "сессия не принята: войдите заново";
  if (code == "6") return "не больше 3 вызовов в секунду: подождите секунду";
  if (code == "7" || code == "15") return "у приложения нет нужного права: дайте его приложению";
  if (code == "9") return "та же запись повторена: измените текст или подождите минуту";
  if (code == "10") return "сервис не справился: повторите вызов позже";
  if (code == "14") {
    return "нужна капча: повторите вызов со строками captcha_sid и captcha_key (код с картинки)";
  }
  if (code == "100") {
    const std::string name = NamedParameter(error.message);
    return "параметр пропущен или неверен" + (name.empty() ? std::string() : ": " + name);
  }
  if (code == "113") return "неверный id пользователя: проверьте uids";
  return "";
}

}  // namespace vkprobe::request
