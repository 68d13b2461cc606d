#include "exchange/hop_text.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <string>

#include "text/text.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

QString Escaped(char16_t c) {
  return QStringLiteral("\\x") +
         QStringLiteral("%1").arg(static_cast<int>(c), 2, 16, QLatin1Char('0')).toUpper();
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
      shown += Escaped(c);
    } else {
      shown += QChar(c);
    }
  }
  return shown;
}

QString BodyAsText(std::string_view body) {
  QJsonParseError error;
  const QJsonDocument json =
      QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())), &error);
  if (error.error != QJsonParseError::NoError) return BytesAsText(body);
  return QString::fromUtf8(json.toJson(QJsonDocument::Indented));
}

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
