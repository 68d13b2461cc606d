/*
 * Converts between the program's 8-bit ANSI strings and Qt's QString, through UTF-16 both ways.
 */
#include "main/qt_text.h"

#include "text/text.h"

namespace vkprobe::ui {

QString ToQString(const std::string& text) {
  return QString::fromStdU16String(text::AnsiToUtf16(text));
}

std::string ToAnsi(const QString& text) { return text::Utf16ToAnsi(text.toStdU16String()); }

}  // namespace vkprobe::ui
