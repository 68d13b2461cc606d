// What the exchange list says of one call (one GetPage or PostForm) and of each of its hops, in
// plain C++: the API method called, how it ended (an answer that is the service's error object
// included), how long it took, and the final answer's head and body sizes apart.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/journal.h"
#include "request/service_error.h"
#include "request/sign.h"

namespace vkprobe::exchange {

// How a hop, or a call by its last hop, ended, for the colour of its status.
enum class Outcome { kNone, kSuccess, kRedirect, kError };

struct HopSummary {
  int status = -1;  // the final block's status; -1 when none came
  // The hop ended with an error of its own, not only with its answer's bad status: no final
  // answer, a redirect refused, a body cut short.
  bool failed = false;
  // The service's error object in an answer of 200.
  std::optional<request::ServiceError> api_error;
  Outcome outcome = Outcome::kNone;
};

HopSummary SummarizeHop(const http::Hop& hop);

// Where a hop's connect, wait and download phases end, as offsets from its start: each ends at
// the client's mark for the next step, or at the hop's end for the step it ended in. A hop on a
// connection kept from before spent nothing connecting; the wait holds the sending.
struct Phases {
  std::chrono::microseconds connected{0};
  std::chrono::microseconds first_byte{0};
  std::chrono::microseconds last_byte{0};
};

Phases PhasesOf(const http::Hop& hop);

struct CallSummary {
  std::string api_method;  // the value of the call's "method=" line; empty when it has none
  bool api = false;        // a form post, as every API call is
  HopSummary last;         // of the call's last hop so far
  std::chrono::microseconds total{0};  // from the first hop's start to the last one's end
  std::uint64_t head_size = 0;         // the last answer's head, as it came
  std::uint64_t body_size = 0;         // the last answer's body, whole
};

// `hops` are the call's hops in the journal, oldest first (at least one); `signature` is the
// call's, or null when the window saw none.
CallSummary SummarizeCall(const std::vector<const http::Hop*>& hops,
                          const request::Signature* signature);

}  // namespace vkprobe::exchange
