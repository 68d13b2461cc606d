// The service's side of the request signature, computed with OpenSSL's MD5 so that it
// checks the program's own digest instead of repeating it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::sandbox {

// Lower-case hex MD5 of user id + every line except the "sig" ones, in the order they
// arrived, run together + secret. The program sends its lines in the order it signed them
// (its own collation), so arrival order is the one order that checks whatever that is.
std::string ExpectedSignature(const std::string& user_id, const std::vector<std::string>& lines,
                              const std::string& secret);

// True when the last "sig" line (the program appends its own last) carries the expected
// signature; compared in constant time.
bool IsSignatureValid(const std::string& user_id, const std::vector<std::string>& lines,
                      const std::string& secret);

// For the log of a failed check: what went into the digest, in order, with the session id
// and the secret named instead of shown.
std::string DigestedForLog(const std::string& user_id, const std::vector<std::string>& lines);

// For the log of a failed check too: the likely cause that the program's own check (as
// vkprobe-call --check-sig runs it) names for the body as it came, or why it names none. The
// verdict stays this file's; the cause never holds the secret.
std::string LikelyCauseForLog(const std::string& user_id, std::string_view body,
                              const std::string& secret);

}  // namespace vkprobe::sandbox
