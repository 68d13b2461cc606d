#include "request/captcha.h"

#include "error.h"

namespace vkprobe::request {

std::vector<std::string> WithCaptcha(std::vector<std::string> lines, const std::string& sid,
                                     const std::string& key) {
  lines.push_back("captcha_sid=" + sid);
  lines.push_back("captcha_key=" + key);
  return lines;
}

std::string FetchCaptchaImage(http::HttpClient& client, const std::string& url) {
  std::string image = client.GetPage(url);
  if (image.size() > kMaxCaptchaImage) {
    throw Error("the captcha image is over " + std::to_string(kMaxCaptchaImage) + " bytes");
  }
  return image;
}

}  // namespace vkprobe::request
