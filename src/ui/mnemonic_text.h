// How the message dialog reads its text: "&" underlines the next character and is itself
// hidden ("&&" shows one "&"), and a CR, an LF or both start a new line.
#pragma once

#include <QString>
#include <vector>

namespace vkprobe::ui {

struct MnemonicText {
  QString visible;                    // lines separated by QChar::LineSeparator
  std::vector<qsizetype> underlined;  // positions in `visible`
};

MnemonicText ParseMnemonics(const QString& text);

}  // namespace vkprobe::ui
