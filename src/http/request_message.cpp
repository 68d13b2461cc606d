#include "http/request_message.h"

#include <algorithm>

#include "http/ascii.h"
#include "protocol_names.h"

namespace vkprobe::http {

namespace {

// Without a ":" find gives npos and the whole line counts as the name.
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

std::string BuildRequestHead(const RequestHead& request, std::vector<Header>& headers) {
  std::vector<std::string> lines;
  if (request.custom_lines) {
    for (const std::string& line : *request.custom_lines) {
      if (line.empty()) continue;
      if (request.drop_custom_cookie && EqualsIgnoreCase(HeaderName(line), protocol::kCookieHeader))
        continue;
      lines.push_back(line);
    }
  }
  SetHeader(lines, "Host", request.host);
  SetHeader(lines, "Accept", kAccept);
  SetHeader(lines, "Accept-Encoding", kAcceptEncoding);
  SetHeader(lines, "User-Agent", kUserAgent);
  if (request.stored_cookies) SetHeader(lines, protocol::kCookieHeader, *request.stored_cookies);

  std::vector<std::string> fixed;
  if (!request.connection.empty())
    fixed.push_back("Connection: " + std::string(request.connection));
  if (!request.content_type.empty()) {
    fixed.push_back("Content-Type: " + std::string(request.content_type));
  }
  if (request.content_length) {
    fixed.push_back("Content-Length: " + std::to_string(*request.content_length));
  }
  lines.insert(lines.begin(), fixed.begin(), fixed.end());

  std::string head;
  head.reserve(512);
  head.append(request.method).append(" ").append(request.target).append(" ");
  head.append(request.version).append("\r\n");
  headers.clear();
  headers.reserve(lines.size());
  for (const std::string& line : lines) {
    head.append(line) += "\r\n";
    const std::string_view name = HeaderName(line);
    std::string_view value = std::string_view(line).substr(std::min(name.size() + 1, line.size()));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    headers.push_back({std::string(name), std::string(value)});
  }
  head += "\r\n";
  return head;
}

}  // namespace vkprobe::http
