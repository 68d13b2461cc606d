/*
 * Hashes text in one call to OpenSSL's EVP interface and spells out the digest in hex.
 */
#include "md5_oracle.h"

#include <openssl/evp.h>

namespace vkprobe::test {

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  // High half first: byte 0x3a gives "3a".
  for (unsigned int i = 0; i < size; ++i) hex += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return hex;
}

}  // namespace vkprobe::test
