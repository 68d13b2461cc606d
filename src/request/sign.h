// Assembling and signing a request's parameter lines.
#pragma once

#include <string>
#include <vector>

namespace vkprobe::request {

// "sid=" + session id, "api_id=" + app id and the user's lines unchanged, sorted.
std::vector<std::string> SortedLines(const std::string& session_id,
                                     const std::vector<std::string>& user_lines,
                                     const std::string& app_id);

// The sorted lines with "sig=" + Md5LowerHex(user id + lines run together + secret) last.
std::vector<std::string> SignedLines(std::vector<std::string> sorted_lines,
                                     const std::string& user_id, const std::string& app_secret);

// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
std::string Md5LowerHex(const std::string& text);

}  // namespace vkprobe::request
