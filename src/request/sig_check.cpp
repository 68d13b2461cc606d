/*
 * Tells whether a captured form body carries the sig its other fields call for and, if not, which
 * slip would have given it. CheckSig has ReadFields split and decode the body once, signs a sorted
 * copy of the lines with Sign and compares. Only on a mismatch does LikelyCause sign the altered
 * inputs one by one. The captured order and the wire text are kept beside the decoded lines
 * because some of those inputs are built from them.
 */
#include "request/sig_check.h"

#include <functional>
#include <utility>
#include <vector>

#include "error.h"
#include "http/form_body.h"
#include "request/line_sort.h"

namespace vkprobe::request {

namespace {

constexpr std::string_view kSigName = "sig";

// The captured fields in the order they came, sig taken out: decoded into lines as the
// signature covers them, and as they stood on the wire.
struct CapturedFields {
  std::vector<std::string> lines;
  std::vector<std::string> wire;
  std::string sig;
};

CapturedFields ReadFields(std::string_view body) {
  CapturedFields captured;
  int sig_fields = 0;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view field = body.substr(0, amp);
    body.remove_prefix(amp == std::string_view::npos ? body.size() : amp + 1);
    if (field.empty()) continue;
    http::RequireWellFormedEscapes(field);
    const http::FormField decoded = http::DecodeFormLine(field);
    // The decoded name is compared, so "s%69g=..." counts as a sig field too.
    if (decoded.name == kSigName) {
      ++sig_fields;
      captured.sig = decoded.value;
      continue;
    }
    // A field without "=" stays without one: "a" and "a=" are different lines and give different
    // digests.
    const bool has_value = field.find('=') != std::string_view::npos;
    captured.lines.push_back(has_value ? decoded.name + "=" + decoded.value : decoded.name);
    captured.wire.emplace_back(field);
  }
  // Checked after the loop, so that the message can give the full count.
  if (sig_fields == 0) throw Error("the form body holds no sig field");
  if (sig_fields > 1) {
    throw Error("the form body holds " + std::to_string(sig_fields) +
                " sig fields; a signed call has one");
  }
  return captured;
}

std::string SortedSig(std::vector<std::string> lines, const std::string& user_id,
                      const std::string& app_secret) {
  SortLines(lines);
  return Sign(std::move(lines), user_id, app_secret).sig;
}

// A variant that changes nothing, such as unsorted lines that happened to come in order, gives the
// expected sig again; that one is known not to match, so the variant is not reported. The lambdas
// run only until one matches.
SigMistake LikelyCause(const CapturedFields& captured, const Signature& expected,
                       const std::string& user_id, const std::string& app_secret) {
  // Each a variant of the right digest input, run through Sign or the same MD5.
  const std::pair<SigMistake, std::function<std::string()>> variants[] = {
      {SigMistake::kUnsortedLines, [&] { return Sign(captured.lines, user_id, app_secret).sig; }},
      {SigMistake::kEncodedValues, [&] { return SortedSig(captured.wire, user_id, app_secret); }},
      {SigMistake::kNoUserId, [&] { return Sign(expected.sorted_lines, "", app_secret).sig; }},
      {SigMistake::kNoSecret, [&] { return Sign(expected.sorted_lines, user_id, "").sig; }},
      {SigMistake::kSecretFirst,
       [&] {
         std::string input = app_secret;
         // Stops before the slot, whose part is the mask and not the secret: user id "7" and line
         // "a=1" give the secret, then "7a=1".
         for (std::size_t i = 0; i < expected.SecretSlot(); ++i) input += expected.parts[i];
         return Md5LowerHex(input);
       }},
      {SigMistake::kSigLineSigned,
       [&] {
         std::vector<std::string> lines = captured.lines;
         lines.push_back(std::string(kSigName) + "=");
         return SortedSig(std::move(lines), user_id, app_secret);
       }},
      {SigMistake::kUpperCaseHex, [&] { return md5::Md5ToHex(expected.digest); }},
  };
  for (const auto& [mistake, sig] : variants) {
    if (sig() == captured.sig) return mistake;
  }
  return SigMistake::kNoneOfTheCommon;
}

}  // namespace

SigCheck CheckSig(std::string_view body, const std::string& user_id,
                  const std::string& app_secret) {
  const CapturedFields captured = ReadFields(body);
  SigCheck check;
  check.captured_sig = captured.sig;
  // Sorted in a copy, since LikelyCause needs captured.lines in the order they came.
  std::vector<std::string> lines = captured.lines;
  SortLines(lines);
  check.expected = Sign(std::move(lines), user_id, app_secret);
  // Letter case counts, so the right digest in upper case is a mismatch and goes on to
  // kUpperCaseHex.
  check.matches = check.captured_sig == check.expected.sig;
  if (!check.matches) {
    check.likely_cause = LikelyCause(captured, check.expected, user_id, app_secret);
  }
  return check;
}

std::string LikelyCauseLine(SigMistake mistake) {
  const std::string prefix = "likely cause: ";
  switch (mistake) {
    case SigMistake::kUnsortedLines:
      return prefix + "the lines were not sorted before signing";
    case SigMistake::kEncodedValues:
      return prefix + "the values were signed percent-encoded";
    case SigMistake::kNoUserId:
      return prefix + "the user id was left out";
    case SigMistake::kNoSecret:
      return prefix + "the secret was left out";
    case SigMistake::kSecretFirst:
      return prefix + "the secret was put first";
    case SigMistake::kSigLineSigned:
      return prefix + "the sig line itself was signed";
    case SigMistake::kUpperCaseHex:
      return prefix + "the hex digits are upper case";
    case SigMistake::kNoneOfTheCommon:
      break;
  }
  return prefix + "none of the common mistakes";
}

}  // namespace vkprobe::request
