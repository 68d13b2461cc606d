// The journal's hops as a HAR 1.2 log, as browsers' developer tools export one: an entry per
// hop with its request, its answer (the final block; interim ones are left out), timings and
// start time. A hop that failed still has an entry, with status 0 and its message in "_error".
//
// The session is masked unless kept: the value of every "sid" form field (post data and URL
// query) and of the "remixsid" cookie (Cookie lines, Set-Cookie values) is replaced by
// kSessionMask wherever it shows. Empty values stay empty, so the log tells that none was sent.
#pragma once

#include <string>
#include <vector>

#include "http/journal.h"

namespace vkprobe::http {

inline constexpr char kSessionMask[] = "MASKED";

enum class HarSession { kMasked, kKept };

// The HAR text (JSON, UTF-8, indented) of `hops` in the order given.
std::string HarText(const std::vector<const Hop*>& hops, HarSession session);

}  // namespace vkprobe::http
