#include "call/error_text.h"

#include "call/options.h"

namespace vkprobe::cli {

std::string ServiceErrorText(const request::ServiceError& error,
                             const std::vector<std::string>& args) {
  std::string text = "service error";
  if (!error.code.empty()) text += " " + error.code;
  if (!error.message.empty()) text += ": " + error.message;
  text += "\n";
  if (const std::string hint = request::ServiceErrorHint(error); !hint.empty()) {
    text += hint + "\n";
  }
  if (!error.captcha_sid.empty()) {
    if (!error.captcha_img.empty()) text += "captcha image: " + error.captcha_img + "\n";
    text += "repeat with the text of the image: " + CaptchaRepeatCommand(args, error.captcha_sid) +
            "\n";
  }
  return text;
}

}  // namespace vkprobe::cli
