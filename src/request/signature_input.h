// The signature laid open: what went into the digest, part by part, and the `sig` it gave,
// so that a wrong sort or a stray character can be seen. The secret never comes here; it is
// shown as a fixed mask that says nothing of its length or content.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::request {

// Ten U+2022 BULLET, in the program's 8-bit text.
inline constexpr std::string_view kMaskedSecret =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

struct SignatureInput {
  // The digest input in order: the user id, each sorted line, then kMaskedSecret.
  std::vector<std::string> parts;
  std::string sig;  // 32 lower-case hexadecimal digits, as sent in the "sig=" line
};

// For the lines as SignedLines returned them, "sig=" last, and the user id they were signed
// with. The secret is not needed: it stands in the input only as kMaskedSecret.
SignatureInput LaySignatureOpen(const std::vector<std::string>& signed_lines,
                                const std::string& user_id);

// The parts on one line, joined by " | ".
std::string DigestInputText(const SignatureInput& input);

}  // namespace vkprobe::request
