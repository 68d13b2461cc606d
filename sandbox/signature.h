// The service's side of the request signature, computed with OpenSSL's MD5 so that it
// checks the program's own digest instead of repeating it.
#pragma once

#include <string>
#include <vector>

namespace vkprobe::sandbox {

// Lower-case hex MD5 of user id + every line except the "sig" ones, ordered by name in
// byte order (lines of the same name keep the order sent), run together + secret.
std::string ExpectedSignature(const std::string& user_id, const std::vector<std::string>& lines,
                              const std::string& secret);

// True when the first "sig" line carries the expected signature.
bool IsSignatureValid(const std::string& user_id, const std::vector<std::string>& lines,
                      const std::string& secret);

}  // namespace vkprobe::sandbox
