// What the exchange window shows of one hop, as text: bytes as they came (ill-formed UTF-8
// and control characters visible as "\xNN"), an answer body that is JSON re-indented with
// its tokens as written, and the row of the hop list.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "http/exchange_journal.h"

namespace vkprobe::exchange {

// Line breaks (CR LF or LF) stay line breaks; tab stays a tab. As 8-bit text, for the views
// that take it (a body of a mebibyte is never converted back and forth), and as a QString.
std::string ShownBytes(std::string_view bytes);
QString BytesAsText(std::string_view bytes);

// The body through the core's JSON view, then as ShownBytes.
std::string BodyAsText(std::string_view body);

// The status code of the last status line in `answer_head` (after interim answers), or empty.
QString FinalStatus(std::string_view answer_head);

enum Column { kTime, kMethod, kUrl, kStatus, kDuration, kSize, kColumnCount };
QStringList ColumnTitles();
QStringList RowOf(const http::ExchangeRecord& record);

}  // namespace vkprobe::exchange
