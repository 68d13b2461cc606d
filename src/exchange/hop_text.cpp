#include "exchange/hop_text.h"

#include <QDateTime>
#include <QLocale>
#include <string>

#include "json/json_view.h"
#include "text/text.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

std::string ShownBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Control characters are single bytes in UTF-8, never parts of a longer character.
  const std::string decoded = text::Utf8ToAnsiShowingBadBytes(bytes);
  std::string shown;
  shown.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto c = static_cast<unsigned char>(decoded[i]);
    if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') continue;
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

QString BytesAsText(std::string_view bytes) { return ui::ToQString(ShownBytes(bytes)); }

std::string BodyAsText(std::string_view body) { return ShownBytes(json::JsonView(body)); }

QString AnswerHeadText(const http::Hop& hop) {
  QString text;
  for (const http::AnswerBlock& block : hop.blocks) {
    text += BytesAsText(block.status_line) + u'\n';
    for (const http::Header& header : block.headers) {
      text += BytesAsText(header.name) + u':';
      if (!header.value.empty()) text += u' ' + BytesAsText(header.value);
      text += u'\n';
    }
    text += u'\n';
  }
  return text;
}

QStringList ColumnTitles() {
  return {QStringLiteral("Время"),
          QStringLiteral("Метод"),
          QStringLiteral("Адрес"),
          QStringLiteral("Статус"),
          QStringLiteral("Длительность, мс"),
          QStringLiteral("Размер, байт")};
}

QStringList RowOf(const http::Hop& hop) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QStringList row(kColumnCount);
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(hop.started.time_since_epoch());
  row[kTime] =
      QDateTime::fromMSecsSinceEpoch(since_epoch.count()).toString(QStringLiteral("HH:mm:ss.zzz"));
  row[kMethod] = BytesAsText(hop.method);
  row[kUrl] = BytesAsText(hop.url);
  const http::AnswerBlock* final_block = hop.Final();
  if (final_block && final_block->status >= 0) {
    row[kStatus] = QString::number(final_block->status);
  } else if (!hop.error.empty()) {
    row[kStatus] = QStringLiteral("ошибка");
  }
  row[kDuration] = russian.toString(static_cast<double>(hop.duration.count()) / 1000.0, 'f', 1);
  row[kSize] = QString::number(hop.bytes_received);
  return row;
}

}  // namespace vkprobe::exchange
