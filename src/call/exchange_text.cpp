#include "call/exchange_text.h"

#include <string_view>

namespace vkprobe::call {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Each CR LF ended line of `block` behind `mark`.
void AppendLines(std::string& text, std::string_view block, std::string_view mark) {
  while (!block.empty()) {
    const std::size_t end = block.find(kCrLf);
    text += mark;
    text += block.substr(0, end);
    text += '\n';
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + kCrLf.size());
  }
}

}  // namespace

std::string VerboseText(const http::ExchangeRecord& hop) {
  std::string text;
  const std::string_view request = hop.request;
  const std::size_t head_end = request.find("\r\n\r\n");
  if (head_end == std::string_view::npos) {
    AppendLines(text, request, "> ");
  } else {
    AppendLines(text, request.substr(0, head_end + 2 * kCrLf.size()), "> ");
    // The body of a form post is one line; it is what the signature covers.
    if (head_end + 4 < request.size()) AppendLines(text, request.substr(head_end + 4), "> ");
  }
  AppendLines(text, hop.answer_head, "< ");
  return text;
}

}  // namespace vkprobe::call
