// Checking the sig of a captured form body, the one rule that vkprobe-call --check-sig and the
// stand-in share: the sig is right when the lines, in the order they came, are in an order
// SortLines can produce and their digest with the user id and the secret is the sig. On a
// mismatch, the common client mistakes whose digest reproduces the captured sig exactly.
// Holds no secret in what it returns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "request/sign.h"

namespace vkprobe::request {

// The mistakes tried, one at a time in this order, then any two of different kinds together
// in the same order; the first that gives the captured sig is the likely cause.
enum class SigMistake {
  kSentInAnotherOrder,  // order: signed in the sorted order, sent in one the sort cannot give
  kByteOrder,           // order: the lines sorted by their bytes
  kUnsortedLines,       // order: the lines in the order captured, which the sort cannot give
  kEncodedValues,       // values: the fields as on the wire
  kCp1251Values,        // values: the lines' UTF-8 text digested as cp1251
  kNoSid,               // sid: the "sid" lines left out
  kNoUserId,            // user id: left out
  kNoSecret,            // secret: left out
  kSecretFirst,         // secret: secret, user id, lines
  kSigLineSigned,       // sig line: an empty "sig=" line in its sorted place
  kAmpersandJoined,     // join: the lines joined with "&"
  kLineBreakJoined,     // join: the lines joined with LF or CR LF
  kUpperCaseHex,        // hex: the digest in upper-case hexadecimal digits
};
// The mistakes are the values from 0 up to this count.
inline constexpr std::size_t kSigMistakeCount =
    static_cast<std::size_t>(SigMistake::kUpperCaseHex) + 1;

struct SigCheck {
  std::string captured_sig;
  // The captured lines, sig taken out, signed as a client following the rule signs them: in
  // the order they came when that is a sorted order, else as SortLines puts them.
  Signature expected;
  bool matches = false;
  // When !matches: one or two mistakes that reproduce the sig; none of the common ones when
  // empty.
  std::vector<SigMistake> likely_cause;
};

// `body` is "name=value" fields joined by "&", percent-encoded; empty fields are skipped.
// Throws vkprobe::Error for a bad percent escape, a body without a sig field or one with
// more than one.
SigCheck CheckSig(std::string_view body, const std::string& user_id, const std::string& app_secret);

// "likely cause: ...", the line that names the mistakes ("..., and ..." for two).
std::string LikelyCauseLine(const std::vector<SigMistake>& mistakes);

}  // namespace vkprobe::request
