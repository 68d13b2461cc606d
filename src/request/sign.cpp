#include "request/sign.h"

#include <cctype>

#include "md5/md5.h"
#include "request/line_sort.h"

namespace vkprobe::request {

std::vector<std::string> SortedLines(const std::string& session_id,
                                     const std::vector<std::string>& user_lines,
                                     const std::string& app_id) {
  std::vector<std::string> lines;
  lines.reserve(user_lines.size() + 2);
  lines.push_back("sid=" + session_id);
  lines.push_back("api_id=" + app_id);
  lines.insert(lines.end(), user_lines.begin(), user_lines.end());
  SortLines(lines);
  return lines;
}

std::vector<std::string> SignedLines(std::vector<std::string> sorted_lines,
                                     const std::string& user_id, const std::string& app_secret) {
  std::string digest_input = user_id;
  for (const std::string& line : sorted_lines) digest_input += line;
  digest_input += app_secret;
  sorted_lines.push_back("sig=" + Md5LowerHex(digest_input));
  return sorted_lines;
}

std::string Md5LowerHex(const std::string& text) {
  std::string hex = md5::Md5ToHex(md5::Md5OfString(text));
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

}  // namespace vkprobe::request
