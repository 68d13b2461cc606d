#include "login/session_capture.h"

#include "protocol_names.h"
#include "text/text.h"

namespace vkprobe::login {

namespace {

constexpr int kMaxSessionLength = 68;
constexpr int kMinAcceptedLength = 61;

constexpr char kUserIdMark[] = "id: ";
constexpr int kUserIdMarkLength = 4;
constexpr int kUserIdWindow = 16;

// 1-based start of the remixsid cookie's value, 0 when the text holds no such cookie.
// Only a whole cookie name counts, so "xremixsid=" or a value mentioning it do not.
int SessionValueStart(const std::string& cookie_text) {
  const std::string first = std::string(protocol::kSessionCookie) + "=";
  const std::string next = "; " + first;
  if (cookie_text.starts_with(first)) return static_cast<int>(first.size()) + 1;
  const int p = text::Pos(next, cookie_text);
  return p == 0 ? 0 : p + static_cast<int>(next.size());
}

}  // namespace

std::string LoginPageUrl(const std::string& site_root, const std::string& app_id) {
  return site_root + "/login.php?app=" + app_id + "&layout=popup&type=browser";
}

std::string CaptureSessionId(const std::string& cookie_text) {
  const int start = SessionValueStart(cookie_text);
  if (start == 0) return {};
  const std::string value = text::Copy(cookie_text, start, kMaxSessionLength);
  const int end = text::Pos(";", value);
  return end == 0 ? value : text::Copy(value, 1, end - 1);
}

bool IsSessionAccepted(const std::string& session_id) {
  return static_cast<int>(session_id.size()) >= kMinAcceptedLength;
}

std::string CutUserId(const std::string& page) {
  const int p = text::Pos(kUserIdMark, page);
  if (p == 0) return {};
  const std::string window = text::Copy(page, p, kUserIdWindow);
  const int comma = text::Pos(",", window);
  return text::Copy(window, 1 + kUserIdMarkLength, comma - 1 - kUserIdMarkLength);
}

}  // namespace vkprobe::login
