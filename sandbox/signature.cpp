#include "signature.h"

#include "error.h"
#include "form.h"
#include "protocol_names.h"
#include "request/sig_check.h"

namespace vkprobe::sandbox {

SignatureVerdict CheckSignature(const std::string& user_id, std::string_view body,
                                const std::string& secret) {
  try {
    const request::SigCheck check = request::CheckSig(body, user_id, secret);
    if (check.matches) return {true, ""};
    return {false, request::LikelyCauseLine(check.likely_cause)};
  } catch (const vkprobe::Error& error) {
    return {false, "no likely cause: " + std::string(error.Message())};
  }
}

std::string DigestedForLog(const std::string& user_id, const std::vector<std::string>& lines) {
  std::string text = "digested: user id \"" + user_id + "\", then";
  for (const std::string& line : lines) {
    if (LineName(line) == protocol::kSig) continue;
    text += LineName(line) == protocol::kSid
                ? " \"" + std::string(protocol::kSid) + "=(session id)\""
                : " \"" + line + "\"";
  }
  return text + ", then the secret";
}

}  // namespace vkprobe::sandbox
