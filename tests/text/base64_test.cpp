#include "text/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

namespace vkprobe::text {
namespace {

// OpenSSL's encoder, the reference: the standard alphabet, "=" padding, no line breaks.
std::string OpenSslBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

TEST(Base64, PadsTheLastGroupAsRfc4648Says) {
  // The RFC's own test vectors.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, encoded] : vectors) EXPECT_EQ(Base64(bytes), encoded) << bytes;
  // Every digit of the alphabet, the last two ("+", "/") among them.
  EXPECT_EQ(Base64("\xFB\xEF\xBE\xFF\xFF\xFF"), "++++////");
  EXPECT_EQ(Base64(std::string("\0\0\0", 3)), "AAAA");
}

TEST(Base64, AgreesWithOpenSslOnRandomBytesOfEveryLengthUpTo300) {
  std::mt19937 random(64);
  for (std::size_t size = 0; size <= 300; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    ASSERT_EQ(Base64(bytes), OpenSslBase64(bytes)) << "size " << size;
  }
}

}  // namespace
}  // namespace vkprobe::text
