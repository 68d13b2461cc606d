#include "exchange/detail_text.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <chrono>
#include <optional>

#include "exchange/hop_text.h"
#include "http/ascii.h"
#include "http/cookie_fields.h"
#include "http/form_body.h"
#include "protocol_names.h"
#include "text/duration.h"
#include "text/text.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

using std::chrono::microseconds;

QString Milliseconds(microseconds span) { return MillisecondsText(span) + QStringLiteral(" мс"); }

// Both ends are offsets from the hop's start. If either is missing the step has no length to show,
// and a dash stands for it.
QString Between(const std::optional<microseconds>& from, const std::optional<microseconds>& to) {
  if (!from || !to) return QStringLiteral("—");
  return Milliseconds(*to - *from);
}

// An attribute the cookie did not carry leaves its cell empty.
QStringList SetCookieRow(const http::SetCookie& cookie) {
  QStringList row(kCookieColumnCount);
  row[kCookieName] = BytesAsText(cookie.name);
  row[kCookieValue] = BytesAsText(cookie.value);
  if (cookie.domain) row[kCookieDomain] = BytesAsText(*cookie.domain);
  if (cookie.path) row[kCookiePath] = BytesAsText(*cookie.path);
  // The count goes to fromSecsSinceEpoch unchanged, so the expiry has to be counted in whole
  // seconds.
  if (cookie.expires) {
    row[kCookieExpires] =
        QDateTime::fromSecsSinceEpoch(cookie.expires->time_since_epoch().count(), QTimeZone::utc())
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
  }
  if (cookie.same_site) row[kCookieSameSite] = BytesAsText(*cookie.same_site);
  QStringList flags;
  if (cookie.http_only) flags << QStringLiteral("HttpOnly");
  if (cookie.secure) flags << QStringLiteral("Secure");
  row[kCookieFlags] = flags.join(QStringLiteral(", "));
  return row;
}

}  // namespace

QString MillisecondsText(microseconds span) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  return russian.toString(text::Milliseconds(span), 'f', 1);
}

QString TextKeepingControls(std::string_view bytes) {
  return ui::ToQString(text::Utf8ToAnsiShowingBadBytes(bytes));
}

std::vector<QStringList> FormRows(const http::Hop& hop) {
  std::vector<QStringList> rows;
  for (const std::string& line : hop.form_lines) {
    const http::FormField field = http::DecodeFormLine(line);
    rows.push_back({BytesAsText(field.name), BytesAsText(field.value)});
  }
  return rows;
}

QStringList CookieColumnTitles() {
  return {QStringLiteral("Имя"),     QStringLiteral("Значение"), QStringLiteral("Domain"),
          QStringLiteral("Path"),    QStringLiteral("Expires"),  QStringLiteral("SameSite"),
          QStringLiteral("Признаки")};
}

std::vector<QStringList> SentCookieRows(const http::Hop& hop) {
  std::vector<QStringList> rows;
  for (const http::Header& header : hop.request_headers) {
    if (!http::EqualsIgnoreCase(header.name, protocol::kCookieHeader)) continue;
    for (const http::SentCookie& cookie : http::SentCookies(header.value)) {
      QStringList row(kCookieColumnCount);
      row[kCookieName] = BytesAsText(cookie.name);
      row[kCookieValue] = BytesAsText(cookie.value);
      rows.push_back(row);
    }
  }
  return rows;
}

std::vector<QStringList> SetCookieRows(const http::Hop& hop) {
  std::vector<QStringList> rows;
  // Every block's, as the client stores them.
  for (const http::AnswerHead& block : hop.blocks) {
    for (const http::Header& header : block.headers) {
      if (!http::IsSetCookieHeader(header.name)) continue;
      rows.push_back(SetCookieRow(http::ParseSetCookie(header.value)));
    }
  }
  return rows;
}

QString AnswerHeadShown(const http::Hop& hop) {
  QString head = AnswerHeadText(hop);
  if (!hop.error.empty()) head += QStringLiteral("\nОшибка: ") + BytesAsText(hop.error);
  return head;
}

std::string BodyShown(const http::Hop& hop, bool as_received) {
  if (hop.body_dropped) {
    return "[Тело ответа (" + std::to_string(hop.body_size) +
           " байт) удалено из журнала: он хранит тела последних ответов]";
  }
  std::string body = as_received ? TextEscapingControls(hop.body) : BodyAsText(hop);
  if (hop.BodyCut()) {
    body +=
        "\n[Тело ответа длиннее: сохранены первые " + std::to_string(hop.body.size()) + " байт]";
  }
  return body;
}

// With connected at 30 ms, sent at 31, first byte at 90 and last byte at 120, the steps read 30,0,
// 1,0, 59,0 and 30,0. The whole is the hop's own duration, not the sum of the steps.
QString TimingText(const http::Hop& hop) {
  const std::optional<microseconds> start = microseconds(0);
  QString connect = Between(start, hop.connected);
  // Sent without a connection of its own: it went out on one kept from before.
  if (!hop.connected && hop.sent) connect = QStringLiteral("прежнее соединение");
  // On a kept connection there is no connect time, so sending is measured from the hop's start.
  return QStringLiteral("Соединение: ") + connect + QStringLiteral(" · отправка: ") +
         Between(hop.connected ? hop.connected : start, hop.sent) +
         QStringLiteral(" · ожидание первого байта: ") + Between(hop.sent, hop.first_byte) +
         QStringLiteral(" · загрузка: ") + Between(hop.first_byte, hop.last_byte) +
         QStringLiteral(" · всего: ") + Milliseconds(hop.duration);
}

}  // namespace vkprobe::exchange
