// What the exchange window shows of one hop, as text: bytes as they came (ill-formed UTF-8
// and control characters visible as "\xNN"), an answer body that is JSON indented with its
// characters unescaped, the answer head block by block, and the row of the hop list.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "http/journal.h"

namespace vkprobe::exchange {

// Line breaks (CR LF or LF) stay line breaks; tab stays a tab.
QString BytesAsText(std::string_view bytes);

// JSON indented through QJsonDocument, which orders an object's keys by name and keeps one of
// equal keys; anything that is not JSON as BytesAsText.
QString BodyAsText(std::string_view body);

// Every answer block of `hop`, interim ones first: its status line and header lines, then an
// empty line.
QString AnswerHeadText(const http::Hop& hop);

enum Column { kTime, kMethod, kUrl, kStatus, kDuration, kSize, kColumnCount };
QStringList ColumnTitles();
QStringList RowOf(const http::Hop& hop);

}  // namespace vkprobe::exchange
