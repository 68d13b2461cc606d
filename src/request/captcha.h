// The captcha round trip of error 14: the two lines a repeated call adds, and the image
// fetched with the session's cookies, as a browser of the user's would.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "http/http_client.h"

namespace vkprobe::request {

// An image larger than this is none the service sends.
constexpr std::size_t kMaxCaptchaImage = std::size_t{1} << 20;

// `lines` with captcha_sid and captcha_key added after them.
std::vector<std::string> WithCaptcha(std::vector<std::string> lines, const std::string& sid,
                                     const std::string& key);

// The image's bytes, got with the client's own headers (the session's Cookie line). Throws
// vkprobe::Error when it cannot be had or is over kMaxCaptchaImage.
std::string FetchCaptchaImage(http::HttpClient& client, const std::string& url);

}  // namespace vkprobe::request
