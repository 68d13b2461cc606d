// OpenSSL's MD5, the oracle the tests check a request's signature against.
#pragma once

#include <string>

namespace vkprobe::test {

// The MD5 of `text` in lower-case hex.
std::string Md5Hex(const std::string& text);

}  // namespace vkprobe::test
