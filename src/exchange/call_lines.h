// What the exchange window makes of a signed API call for doing it again by hand: the user's
// own lines, without the api_id, sid and sig that the send step adds, and the vkprobe-call
// command that signs those lines again for the same session and user. The command holds no
// secret: vkprobe-call reads it from the settings, as the window does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "request/sign.h"

namespace vkprobe::exchange {

// The signed lines but those named api_id, sid or sig, in signing order.
std::vector<std::string> OwnLines(const request::Signature& signature);

// Why the call has no command: a NUL byte, which no argument can carry; nothing when it has one.
std::optional<std::string> WhyNoVkprobeCallCommand(const request::Signature& signature);

// "vkprobe-call --sid SID --uid UID -- LINE...", every word quoted for bash; throws
// vkprobe::Error with WhyNoVkprobeCallCommand's text when there is none.
std::string VkprobeCallCommand(const request::Signature& signature);

}  // namespace vkprobe::exchange
