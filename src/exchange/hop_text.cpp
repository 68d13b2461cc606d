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

QString FinalStatus(std::string_view answer_head) {
  // Each answer block ends with an empty line; the last status line is the final answer's.
  std::string_view head = answer_head;
  if (head.ends_with("\r\n\r\n")) head.remove_suffix(4);
  const std::size_t block = head.rfind("\r\n\r\n");
  std::string_view status_line = block == std::string_view::npos ? head : head.substr(block + 4);
  status_line = status_line.substr(0, status_line.find("\r\n"));
  const std::size_t space = status_line.find(' ');
  if (space == std::string_view::npos) return {};
  const std::string_view code =
      status_line.substr(space + 1, status_line.find(' ', space + 1) - space - 1);
  return BytesAsText(code);
}

QStringList ColumnTitles() {
  return {QStringLiteral("Время"),
          QStringLiteral("Метод"),
          QStringLiteral("Адрес"),
          QStringLiteral("Статус"),
          QStringLiteral("Длительность, мс"),
          QStringLiteral("Размер, байт")};
}

QStringList RowOf(const http::ExchangeRecord& record) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QStringList row(kColumnCount);
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(record.started.time_since_epoch());
  row[kTime] =
      QDateTime::fromMSecsSinceEpoch(since_epoch.count()).toString(QStringLiteral("HH:mm:ss.zzz"));
  row[kMethod] = BytesAsText(record.method);
  row[kUrl] = BytesAsText(record.url);
  const QString status = FinalStatus(record.answer_head);
  row[kStatus] = status.isEmpty() && !record.error.empty() ? QStringLiteral("ошибка") : status;
  row[kDuration] = russian.toString(static_cast<double>(record.duration.count()) / 1000.0, 'f', 1);
  row[kSize] = QString::number(record.bytes_received);
  return row;
}

}  // namespace vkprobe::exchange
