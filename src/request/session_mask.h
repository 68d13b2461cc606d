// Where the session shows in a call's exchange, for the exports that hide it: the "sid" line
// that signing adds and the "remixsid" cookie of the session's Cookie line.
#pragma once

#include "http/har.h"
#include "protocol_names.h"

namespace vkprobe::request {

inline constexpr http::HarMask kSessionMask{.field = protocol::kSid,
                                            .cookie = protocol::kSessionCookie};

}  // namespace vkprobe::request
