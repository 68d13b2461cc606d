// Checking the sig of a captured form body: the body's fields decoded as the service reads
// them, sig taken out, the rest signed by Sign and compared; on a mismatch, the common client
// mistake whose digest reproduces the captured sig. Holds no secret in what it returns.
#pragma once

#include <string>
#include <string_view>

#include "request/sign.h"

namespace vkprobe::request {

// The mistakes tried, in the order tried; the first whose digest gives the captured sig is the
// likely cause.
enum class SigMistake {
  kUnsortedLines,   // the lines in the order captured
  kEncodedValues,   // the fields as on the wire, sorted
  kNoUserId,        // the user id left out
  kNoSecret,        // the secret left out
  kSecretFirst,     // secret, user id, lines
  kSigLineSigned,   // an empty "sig=" line sorted in with the others
  kUpperCaseHex,    // the right digest in upper-case hexadecimal digits
  kNoneOfTheCommon  // none of the above reproduces it
};

struct SigCheck {
  std::string captured_sig;
  Signature expected;  // the captured lines, sig taken out, as Sign sorts and signs them
  bool matches = false;
  SigMistake likely_cause = SigMistake::kNoneOfTheCommon;  // meaningful when !matches
};

// `body` is "name=value" fields joined by "&", percent-encoded; empty fields are skipped.
// Throws vkprobe::Error for a bad percent escape, a body without a sig field or one with
// more than one.
SigCheck CheckSig(std::string_view body, const std::string& user_id, const std::string& app_secret);

// "likely cause: ...", the line that names the mistake.
std::string LikelyCauseLine(SigMistake mistake);

}  // namespace vkprobe::request
