/*
 * Builds the visible text in one pass and records each underline as an index into that output, not
 * the input: "a&bc" gives "abc" with position 1.
 */
#include "ui/mnemonic_text.h"

namespace vkprobe::ui {

MnemonicText ParseMnemonics(const QString& text) {
  MnemonicText result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == u'&') {
      if (++i == text.size()) break;
      c = text[i];
      if (c != u'&') result.underlined.push_back(result.visible.size());
    }
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      c = QChar::LineSeparator;
    }
    result.visible += c;
  }
  return result;
}

}  // namespace vkprobe::ui
