#include "http/request_message.h"

#include <algorithm>

#include "http/ascii.h"

namespace vkprobe::http {

namespace {

std::string_view HeaderName(std::string_view line) { return line.substr(0, line.find(':')); }

// Replaces the first line called `name`, or adds the header at the end.
void SetHeader(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + ": " + std::string(value);
  auto same = std::find_if(lines.begin(), lines.end(), [name](const std::string& l) {
    return EqualsIgnoreCase(HeaderName(l), name);
  });
  if (same == lines.end()) {
    lines.push_back(std::move(line));
  } else {
    *same = std::move(line);
  }
}

}  // namespace

std::string BuildRequestHead(const RequestHead& request) {
  std::vector<std::string> lines;
  if (request.custom_lines) {
    for (const std::string& line : *request.custom_lines) {
      if (line.empty()) continue;
      if (request.drop_custom_cookie && EqualsIgnoreCase(HeaderName(line), "Cookie")) continue;
      lines.push_back(line);
    }
  }
  SetHeader(lines, "Host", request.host);
  SetHeader(lines, "Accept", kAccept);
  SetHeader(lines, "Accept-Encoding", kAcceptEncoding);
  SetHeader(lines, "User-Agent", kUserAgent);
  if (request.stored_cookies) SetHeader(lines, "Cookie", *request.stored_cookies);

  std::string head;
  head.reserve(512);
  head.append(request.method).append(" ").append(request.target).append(" ");
  head.append(request.version).append("\r\n");
  if (!request.connection.empty()) head.append("Connection: ").append(request.connection) += "\r\n";
  if (!request.content_type.empty()) {
    head.append("Content-Type: ").append(request.content_type) += "\r\n";
  }
  if (request.content_length) {
    head.append("Content-Length: ").append(std::to_string(*request.content_length)) += "\r\n";
  }
  for (const std::string& line : lines) head.append(line) += "\r\n";
  head += "\r\n";
  return head;
}

}  // namespace vkprobe::http
