#include "call/verbose_text.h"

#include <string_view>

#include "http/header_line.h"

namespace vkprobe::cli {

namespace {

void AppendLine(std::string& text, std::string_view mark, std::string_view line) {
  text.append(mark).append(line) += '\n';
}

void AppendHeaders(std::string& text, std::string_view mark,
                   const std::vector<http::Header>& headers) {
  for (const http::Header& header : headers) {
    AppendLine(text, mark, http::HeaderLine(header));
  }
  AppendLine(text, mark, "");
}

}  // namespace

std::string VerboseText(const http::Hop& hop) {
  std::string text;
  if (!hop.request.empty()) {
    AppendLine(text, "> ", hop.method + " " + hop.target + " " + hop.version);
    AppendHeaders(text, "> ", hop.request_headers);
    // The body of a form post is one line; it is what the signature covers.
    const std::string_view body = std::string_view(hop.request).substr(hop.head_size);
    if (!body.empty()) AppendLine(text, "> ", body);
  }
  for (const http::AnswerHead& block : hop.blocks) {
    AppendLine(text, "< ", block.status_line);
    AppendHeaders(text, "< ", block.headers);
  }
  return text;
}

}  // namespace vkprobe::cli
