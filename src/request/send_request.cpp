#include "request/send_request.h"

#include "request/sign.h"
#include "text/text.h"

namespace vkprobe::request {

std::string SessionCookieLine(const std::string& session_id) {
  return "Cookie: remixchk=5;remixlang=0;remixsid=" + session_id;
}

std::string LinesDialogText(const std::vector<std::string>& sorted_lines) {
  std::string text;
  for (const std::string& line : sorted_lines) text += line + "\r\n";
  return text;
}

std::string SendSignedRequest(http::HttpClient& client, const Settings& settings,
                              const std::string& session_id, const std::string& user_id,
                              const std::vector<std::string>& user_lines,
                              const std::function<void(const std::string&)>& show_lines,
                              const std::function<void(const SignatureInput&)>& signed_as) {
  client.CustomHeaders.Clear();
  client.CustomHeaders.SetText(SessionCookieLine(session_id));
  std::vector<std::string> lines = SortedLines(session_id, user_lines, settings.app_id);
  show_lines(LinesDialogText(lines));
  lines = SignedLines(std::move(lines), user_id, settings.app_secret);
  if (signed_as) signed_as(LaySignatureOpen(lines, user_id));
  return text::Utf8ToAnsi(client.PostForm(settings.api_endpoint, lines));
}

}  // namespace vkprobe::request
