#include "signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "form.h"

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
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

std::string ExpectedSignature(const std::string& user_id, const std::vector<std::string>& lines,
                              const std::string& secret) {
  std::vector<std::string> signed_lines;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(signed_lines),
               [](const std::string& line) { return LineName(line) != "sig"; });
  std::stable_sort(
      signed_lines.begin(), signed_lines.end(),
      [](const std::string& a, const std::string& b) { return LineName(a) < LineName(b); });
  std::string input = user_id;
  for (const std::string& line : signed_lines) input += line;
  input += secret;
  return Md5Hex(input);
}

bool IsSignatureValid(const std::string& user_id, const std::vector<std::string>& lines,
                      const std::string& secret) {
  const auto sig = FieldValue(lines, "sig");
  return sig && *sig == ExpectedSignature(user_id, lines, secret);
}

}  // namespace vkprobe::sandbox
