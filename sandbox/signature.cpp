/*
 * Recomputes a call's signature from its lines and compares it with the one sent. IsSig alone
 * decides which lines are signatures, so the digest, the comparison and the log text leave out or
 * pick the same ones. The two log functions only explain a failure and have no say in the verdict.
 */
#include "signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "error.h"
#include "form.h"
#include "request/sig_check.h"

namespace vkprobe::sandbox {

namespace {

std::string Md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // MD5's 16 bytes become 32 characters.
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

bool IsSig(const std::string& line) { return LineName(line) == "sig"; }

}  // namespace

std::string ExpectedSignature(const std::string& user_id, const std::vector<std::string>& lines,
                              const std::string& secret) {
  std::string input = user_id;
  for (const std::string& line : lines) {
    // A signature cannot cover itself. User id "7", lines "a=1", "sig=x", "b=2" and secret "s"
    // digest as "7a=1b=2s", with no separators.
    if (!IsSig(line)) input += line;
  }
  input += secret;
  return Md5Hex(input);
}

bool IsSignatureValid(const std::string& user_id, const std::vector<std::string>& lines,
                      const std::string& secret) {
  const auto last_sig = std::find_if(lines.rbegin(), lines.rend(), IsSig);
  if (last_sig == lines.rend()) return false;
  // Without an '=', npos + 1 wraps to 0 and the whole line is taken.
  const std::string given = last_sig->substr(last_sig->find('=') + 1);
  const std::string expected = ExpectedSignature(user_id, lines, secret);
  // The length test must come first, as CRYPTO_memcmp reads expected.size() bytes from both.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::string DigestedForLog(const std::string& user_id, const std::vector<std::string>& lines) {
  std::string text = "digested: user id \"" + user_id + "\", then";
  for (const std::string& line : lines) {
    if (IsSig(line)) continue;
    text += LineName(line) == "sid" ? " \"sid=(session id)\"" : " \"" + line + "\"";
  }
  return text + ", then the secret";
}

std::string LikelyCauseForLog(const std::string& user_id, std::string_view body,
                              const std::string& secret) {
  try {
    const request::SigCheck check = request::CheckSig(body, user_id, secret);
    // The check sorts the lines; this file digests them in the order they came.
    if (check.matches) return "likely cause: the lines were sent in another order than signed";
    return request::LikelyCauseLine(check.likely_cause);
  } catch (const vkprobe::Error& error) {
    // A body that CheckSig rejects costs only the hint: its reason goes into the log instead.
    return "no likely cause: " + std::string(error.Message());
  }
}

}  // namespace vkprobe::sandbox
