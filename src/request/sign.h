// Assembling and signing a request's parameter lines. Sign is the one place the signature is
// made: it returns the digest input part by part, the secret masked, so that a view shows
// exactly what was digested and never assembles it again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "md5/md5.h"

namespace vkprobe::request {

// Ten U+2022 BULLET, in the program's 8-bit text: the secret as shown, saying nothing of its
// length or content.
inline constexpr std::string_view kMaskedSecret =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

// A signed call's lines and how their signature came about. Holds no secret.
struct Signature {
  std::vector<std::string> sorted_lines;  // the lines in signing order, without "sig="
  // The digest input in order: the user id, each sorted line, then the secret's slot, which
  // holds kMaskedSecret; the digest ran over these with the secret in that slot.
  std::vector<std::string> parts;
  md5::TMd5Digest digest{};
  std::string sig;  // the digest as 32 lower-case hexadecimal digits

  std::size_t SecretSlot() const { return parts.size() - 1; }
  // The lines to post: the sorted lines, then "sig=" + sig last.
  std::vector<std::string> SignedLines() const;
};

// "sid=" + session id, "api_id=" + app id and the user's lines unchanged, sorted.
std::vector<std::string> SortedLines(const std::string& session_id,
                                     const std::vector<std::string>& user_lines,
                                     const std::string& app_id);

// Signs `sorted_lines`: MD5 of the user id, the lines run together and the secret.
Signature Sign(std::vector<std::string> sorted_lines, const std::string& user_id,
               const std::string& app_secret);

// A call's lines as the send step signs them: SortedLines, then Sign.
Signature SignCall(const std::string& session_id, const std::string& user_id,
                   const std::vector<std::string>& user_lines, const std::string& app_id,
                   const std::string& app_secret);

// The parts on one line, joined by " | ", an empty part shown as "".
std::string DigestInputText(const Signature& signature);

// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
std::string Md5LowerHex(const std::string& text);

}  // namespace vkprobe::request
