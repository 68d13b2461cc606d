#include "exchange/hop_text.h"

#include <QDateTime>
#include <QLocale>
#include <string>

#include "json/json_view.h"
#include "text/text.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

// A control character as "\xNN"; a body may hold a mebibyte of them.
void AppendEscaped(QString& shown, char16_t c) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const char16_t escape[] = {u'\\', u'x', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
  shown.append(QStringView(escape, 4));
}

}  // namespace

QString BytesAsText(std::string_view bytes) {
  const QString decoded = ui::ToQString(text::Utf8ToAnsiShowingBadBytes(bytes));
  QString shown;
  shown.reserve(decoded.size());
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    const char16_t c = decoded[i].unicode();
    if (c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n') continue;
    if ((c < 0x20 && c != u'\n' && c != u'\t') || c == 0x7F) {
      AppendEscaped(shown, c);
    } else {
      shown += QChar(c);
    }
  }
  return shown;
}

QString BodyAsText(std::string_view body) { return BytesAsText(json::JsonView(body)); }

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
