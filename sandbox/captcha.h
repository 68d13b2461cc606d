// The captchas of error 14: each a random code of 4 to 6 digits under a random id, drawn as a
// small grey PNG; solving one uses it up, and a wrong answer uses it up too. Shared by the
// server's threads.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vkprobe::sandbox {

class Captchas {
 public:
  static constexpr std::size_t kMaxOpen = 1000;  // the oldest make room

  // A fresh captcha's id.
  std::string Open();
  // Whether `key` is the code of the captcha `sid`, which is then used up either way.
  bool Solve(const std::string& sid, const std::string& key);
  // The captcha's image as a PNG; nothing when no open captcha has that id.
  std::optional<std::string> Image(const std::string& sid) const;
  // The code of an open captcha, for the tests that read it as a person reads the image.
  std::optional<std::string> CodeOf(const std::string& sid) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> codes_;
  std::deque<std::string> order_;
};

// A PNG (8-bit grey, stored deflate blocks) of `code`'s digits in a 5x7 font, each dot 4
// pixels square, with a few specks around them.
std::string CaptchaPng(const std::string& code, unsigned seed);

}  // namespace vkprobe::sandbox
