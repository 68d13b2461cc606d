// The service's side of the request signature: the program's own rule for a captured body
// (request::CheckSig, as vkprobe-call --check-sig applies it), so that the stand-in and the
// check never give opposite verdicts. The rule is proven against an independent reference in
// tests/reference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::sandbox {

struct SignatureVerdict {
  bool valid = false;
  // For the log of a refused one: the likely cause the check names, or why the body could
  // not be checked. Never holds the secret.
  std::string cause;
};

SignatureVerdict CheckSignature(const std::string& user_id, std::string_view body,
                                const std::string& secret);

// For the log of a failed check: what went into the digest, in order, with the session id
// and the secret named instead of shown.
std::string DigestedForLog(const std::string& user_id, const std::vector<std::string>& lines);

}  // namespace vkprobe::sandbox
