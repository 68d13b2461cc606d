#include "ui/qt_text.h"

#include "text/text.h"

namespace vkprobe::ui {

QString ToQString(const std::string& text) {
  // Copied as they are: QString::fromUtf16 would drop a leading byte-order mark.
  const std::u16string utf16 = text::AnsiToUtf16(text);
  return QString(reinterpret_cast<const QChar*>(utf16.data()),
                 static_cast<qsizetype>(utf16.size()));
}

std::string ToAnsi(const QString& text) { return text::Utf16ToAnsi(text.toStdU16String()); }

}  // namespace vkprobe::ui
