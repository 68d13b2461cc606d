#include "request/send_request.h"

#include "protocol_names.h"
#include "text/text.h"

namespace vkprobe::request {

std::string SessionCookieLine(const std::string& session_id) {
  return std::string(protocol::kCookieHeader) + ": remixchk=5;remixlang=0;" +
         std::string(protocol::kSessionCookie) + "=" + session_id;
}

std::string LinesDialogText(const std::vector<std::string>& sorted_lines) {
  std::string text;
  for (const std::string& line : sorted_lines) text += line + "\r\n";
  return text;
}

std::string SendSignedRequest(
    http::HttpClient& client, const settings::Settings& settings, const std::string& session_id,
    const std::string& user_id, const std::vector<std::string>& user_lines,
    const std::function<void(const std::string&)>& show_lines,
    const std::function<void(std::uint64_t call, const Signature&)>& signed_as) {
  client.CustomHeaders.Clear();
  client.CustomHeaders.SetText(SessionCookieLine(session_id));
  const Signature signature =
      SignCall(session_id, user_id, user_lines, settings.app_id, settings.app_secret);
  // The signature is already computed at this point, and show_lines must hold a function, as it is
  // called unchecked. If it throws, nothing is posted.
  show_lines(LinesDialogText(signature.sorted_lines));
  // The serial is read before the post, while the coming call is still the next one.
  if (signed_as) signed_as(client.Journal().NextCall(), signature);
  std::vector<std::string> lines = signature.SignedLines();
  return text::Utf8ToAnsi(client.PostForm(settings.api_endpoint, lines));
}

}  // namespace vkprobe::request
