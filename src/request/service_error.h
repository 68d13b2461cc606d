// How the service says no: an answer of 200 that is its error object, in JSON ({"error":
// {"error_code":…,"error_msg":…}}), in a JSONP call around that JSON, or in XML
// (<error><error_code>…</error_code><error_msg>…</error_msg></error>), and what to do about
// each code. vkprobe-call's exit status and hint and the exchange window's rows read it from
// here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkprobe::request {

// The code and the message as written in the answer (a JSON string without its quotes, its
// escapes as they are; XML text with its references as they are); empty when one is missing.
struct ServiceError {
  std::string code;
  std::string message;
  // Error 14's captcha: the id to send back and the image's address.
  std::string captcha_sid;
  std::string captcha_img;
};

// The answer's error object; nothing when the answer is not one.
std::optional<ServiceError> ServiceErrorOf(std::string_view answer);

// One line on what to do about the error; empty for a code without advice.
std::string ServiceErrorHint(const ServiceError& error);

}  // namespace vkprobe::request
