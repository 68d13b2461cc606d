#include "exchange/call_summary.h"

#include <string_view>

#include "http/form_body.h"
#include "protocol_names.h"

namespace vkprobe::exchange {

namespace {

constexpr int kOk = 200;

// The value of the first "method=" line, as signed or (decoded) as sent.
std::string ApiMethod(const std::vector<const http::Hop*>& hops,
                      const request::Signature* signature) {
  constexpr std::string_view kName = protocol::kMethod;
  if (signature) {
    for (const std::string& line : signature->sorted_lines) {
      if (line.starts_with(kName) && line.substr(kName.size()).starts_with('=')) {
        return line.substr(kName.size() + 1);
      }
    }
  }
  for (const std::string& line : hops.front()->form_lines) {
    http::FormField field = http::DecodeFormLine(line);
    if (field.name == kName) return std::move(field.value);
  }
  return {};
}

}  // namespace

HopSummary SummarizeHop(const http::Hop& hop) {
  HopSummary summary;
  const http::AnswerHead* final_block = hop.Final();
  if (final_block) summary.status = final_block->status;
  // An answer of a bad status is the error's whole message.
  summary.failed = !hop.error.empty() && (!final_block || hop.error != final_block->status_line);
  if (summary.status == kOk) summary.api_error = request::ServiceErrorOf(hop.body);
  // The client's own verdict on a redirect: an answer it did not follow ended the call there,
  // a success only with a 2xx status.
  if (summary.failed || summary.api_error || summary.status >= 400 ||
      (summary.status >= 300 && !hop.followed_as_redirect)) {
    summary.outcome = Outcome::kError;
  } else if (hop.followed_as_redirect) {
    summary.outcome = Outcome::kRedirect;
  } else if (summary.status >= 200) {
    summary.outcome = Outcome::kSuccess;
  }
  return summary;
}

Phases PhasesOf(const http::Hop& hop) {
  const std::chrono::microseconds end = hop.duration;
  const bool reached_peer = hop.connected || hop.sent;
  Phases phases;
  phases.connected = hop.connected.value_or(reached_peer ? std::chrono::microseconds(0) : end);
  phases.first_byte = hop.first_byte.value_or(reached_peer ? end : phases.connected);
  phases.last_byte = hop.last_byte.value_or(hop.first_byte ? end : phases.first_byte);
  return phases;
}

CallSummary SummarizeCall(const std::vector<const http::Hop*>& hops,
                          const request::Signature* signature) {
  const http::Hop& first = *hops.front();
  const http::Hop& last = *hops.back();
  // Time between hops counts: a last hop starting 300 ms after the first and lasting 200 ms gives
  // 500 ms.
  return CallSummary{
      .api_method = ApiMethod(hops, signature),
      .api = signature != nullptr || !first.form_lines.empty(),
      .last = SummarizeHop(last),
      .total = std::chrono::duration_cast<std::chrono::microseconds>(last.started - first.started) +
               last.duration,
      .head_size = last.answer_head_size,
      .body_size = last.body_size,
  };
}

}  // namespace vkprobe::exchange
