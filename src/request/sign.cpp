#include "request/sign.h"

#include "protocol_names.h"
#include "request/line_sort.h"
#include "text/bytes.h"

namespace vkprobe::request {

namespace {

std::string LowerHex(const md5::TMd5Digest& digest) {
  std::string hex;
  for (const uint8_t byte : digest) text::AppendHexByte(hex, byte, text::HexCase::kLower);
  return hex;
}

}  // namespace

std::vector<std::string> Signature::SignedLines() const {
  std::vector<std::string> lines = sorted_lines;
  lines.push_back(std::string(protocol::kSig) + "=" + sig);
  return lines;
}

std::vector<std::string> SortedLines(const std::string& session_id,
                                     const std::vector<std::string>& user_lines,
                                     const std::string& app_id) {
  std::vector<std::string> lines;
  lines.reserve(user_lines.size() + 2);
  lines.push_back(std::string(protocol::kSid) + "=" + session_id);
  lines.push_back(std::string(protocol::kApiId) + "=" + app_id);
  lines.insert(lines.end(), user_lines.begin(), user_lines.end());
  SortLines(lines);
  return lines;
}

// Takes the lines in the order given and does not sort them; CheckSig relies on this to reproduce
// an unsorted signature.
Signature Sign(std::vector<std::string> sorted_lines, const std::string& user_id,
               const std::string& app_secret) {
  Signature signature;
  signature.parts.reserve(sorted_lines.size() + 2);
  signature.parts.push_back(user_id);
  signature.parts.insert(signature.parts.end(), sorted_lines.begin(), sorted_lines.end());
  signature.parts.emplace_back(kMaskedSecret);
  // Moved only after the copy into parts; the other way round, parts would miss the lines.
  signature.sorted_lines = std::move(sorted_lines);

  // The digest runs over exactly the parts that are shown, the secret in its slot.
  std::string digest_input;
  // The slot is found by index, not by its text. User id "7" and lines "a=1" and "b=2" make four
  // parts with slot 3, and the digest runs over "7a=1b=2" followed by the secret.
  for (std::size_t i = 0; i < signature.parts.size(); ++i) {
    digest_input += i == signature.SecretSlot() ? app_secret : signature.parts[i];
  }
  signature.digest = md5::Md5OfString(digest_input);
  signature.sig = LowerHex(signature.digest);
  return signature;
}

Signature SignCall(const std::string& session_id, const std::string& user_id,
                   const std::vector<std::string>& user_lines, const std::string& app_id,
                   const std::string& app_secret) {
  return Sign(SortedLines(session_id, user_lines, app_id), user_id, app_secret);
}

std::string DigestInputText(const Signature& signature) {
  std::string text;
  for (std::size_t i = 0; i < signature.parts.size(); ++i) {
    if (i > 0) text += " | ";
    // An empty part (the user id before a login) shows as such, not as a line opening " | ".
    text += signature.parts[i].empty() ? "\"\"" : signature.parts[i];
  }
  return text;
}

std::string Md5LowerHex(const std::string& text) { return LowerHex(md5::Md5OfString(text)); }

}  // namespace vkprobe::request
