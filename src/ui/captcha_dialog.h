// The dialog of error 14, "Введите код с картинки" (Enter the code from the picture): the
// captcha's image, or a line saying why there is none, above one line field, OK and Cancel.
#pragma once

#include <optional>
#include <string>

namespace vkprobe::ui {

// What came of fetching the image: its bytes, or the reason there are none.
struct CaptchaImage {
  std::string bytes;
  std::string problem;  // empty when `bytes` came
};

// Centred on the screen, not resizable; the field has focus, OK is the default and Esc
// cancels. Returns the field as typed on OK; nothing on Cancel, Esc or the close box. An image
// that no reader of the toolkit's can read shows a line saying so.
std::optional<std::string> CaptchaBox(const CaptchaImage& image);

}  // namespace vkprobe::ui
