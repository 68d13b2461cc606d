// The send button's call, apart from the window: session cookie line, assembly,
// the user's look at the sorted lines, signing, the form post and the answer's conversion.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "http/http_client.h"
#include "request/sign.h"
#include "settings/settings.h"

namespace vkprobe::request {

// The header line that carries the session to the service.
std::string SessionCookieLine(const std::string& session_id);

// The message dialog's text for the sorted lines: each line followed by CR LF.
std::string LinesDialogText(const std::vector<std::string>& sorted_lines);

// Runs one signed API call and returns the answer as 8-bit text. `show_lines` gets the
// dialog text and returns when the user has closed the dialog; `signed_as`, when given, gets
// the signature and the serial of the call in the client's journal that posts it, just
// before the post goes out. Leaves the connection open: the caller disconnects once the
// answer is shown.
std::string SendSignedRequest(
    http::HttpClient& client, const settings::Settings& settings, const std::string& session_id,
    const std::string& user_id, const std::vector<std::string>& user_lines,
    const std::function<void(const std::string&)>& show_lines,
    const std::function<void(std::uint64_t call, const Signature&)>& signed_as = {});

}  // namespace vkprobe::request
