// The names the service's protocol fixes, spelled once for the client, its views and the
// stand-in: the parameters of an API call, the members of its error answer, the session's
// cookie and the HTTP headers that carry cookies. A name spelled twice could drift, and a
// request would then go out with a parameter the service does not know.
#pragma once

#include <string_view>

namespace vkprobe::protocol {

// Parameters of an API call.
inline constexpr std::string_view kApiId = "api_id";
inline constexpr std::string_view kSid = "sid";  // the session id
inline constexpr std::string_view kSig = "sig";
inline constexpr std::string_view kMethod = "method";
inline constexpr std::string_view kFormat = "format";
inline constexpr std::string_view kCallback = "callback";
inline constexpr std::string_view kCaptchaSid = "captcha_sid";
inline constexpr std::string_view kCaptchaKey = "captcha_key";

// The error answer: an object (JSON) or root element (XML) called kError with these members.
inline constexpr std::string_view kError = "error";
inline constexpr std::string_view kErrorCode = "error_code";
inline constexpr std::string_view kErrorMsg = "error_msg";
inline constexpr std::string_view kCaptchaImg = "captcha_img";

// The cookie that holds the session id.
inline constexpr std::string_view kSessionCookie = "remixsid";

// Header names, which compare ignoring case.
inline constexpr std::string_view kCookieHeader = "Cookie";
inline constexpr std::string_view kSetCookieHeader = "Set-Cookie";
inline constexpr std::string_view kSetCookie2Header = "Set-Cookie2";

}  // namespace vkprobe::protocol
