// What the login reads from the service's pages: the login page address, the session id
// cut from the browser's cookie text, and the user id cut from the home page.
#pragma once

#include <string>

namespace vkprobe::login {

// SiteRoot + "/login.php?app=" + AppId + "&layout=popup&type=browser".
std::string LoginPageUrl(const std::string& site_root, const std::string& app_id);

// The value of the cookie named exactly "remixsid" (at the start of the text or after
// "; "), up to the next ";" or the end, at most 68 characters; empty when there is none.
std::string CaptureSessionId(const std::string& cookie_text);

// A captured session id counts as a login only when it is longer than 60 characters.
bool IsSessionAccepted(const std::string& session_id);

// The digits after the first "id: " in the home page, up to the first comma within the
// 16 characters from "id: " on; empty when the page holds no "id: " or no such comma.
std::string CutUserId(const std::string& page);

}  // namespace vkprobe::login
