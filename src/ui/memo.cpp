#include "ui/memo.h"

#include <QTextDocument>

#include "ui/qt_text.h"

namespace vkprobe::ui {

std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += "\r\n";
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string MemoText(const QPlainTextEdit& memo) {
  // The raw text keeps every character as stored (toPlainText would turn no-break spaces into
  // spaces); blocks are separated by U+2029.
  QString raw = memo.document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  return ToAnsi(raw);
}

void SetMemoText(QPlainTextEdit& memo, const std::string& text) {
  const std::string lines = WithCrLf(text);
  if (lines == MemoText(memo)) return;
  QString shown = ToQString(lines.substr(0, lines.find('\0')));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memo.setPlainText(shown);
}

}  // namespace vkprobe::ui
