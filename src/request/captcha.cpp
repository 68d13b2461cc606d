#include "request/captcha.h"

#include "error.h"
#include "protocol_names.h"

namespace vkprobe::request {

std::vector<std::string> WithCaptcha(std::vector<std::string> lines, const std::string& sid,
                                     const std::string& key) {
  lines.push_back(std::string(protocol::kCaptchaSid) + "=" + sid);
  lines.push_back(std::string(protocol::kCaptchaKey) + "=" + key);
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
