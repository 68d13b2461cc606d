/*
 * A label that measures and paints plain text itself, row by row, shortening a row that is too
 * wide with an ellipsis. Measuring and painting split the text through the same function, so the
 * rows agree.
 */
#include "main/static_text.h"

#include <QPainter>
#include <QRegularExpression>

namespace vkprobe::ui {

StaticText::StaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
}

QStringList StaticText::Lines() const {
  // CR LF must come first: matched as CR and then LF, one break would add an empty row.
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  return text().split(kLineBreak);
}

QSize StaticText::sizeHint() const {
  const QStringList lines = Lines();
  int width = 0;
  for (const QString& line : lines) width = std::max(width, fontMetrics().horizontalAdvance(line));
  return {width, static_cast<int>(lines.size()) * fontMetrics().height()};
}

void StaticText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const int line_height = fontMetrics().height();
  int top = 0;
  for (const QString& line : Lines()) {
    if (top >= height()) break;
    painter.drawText(QRect(0, top, width(), line_height), Qt::AlignLeft | Qt::AlignTop,
                     fontMetrics().elidedText(line, Qt::ElideRight, width()));
    top += line_height;
  }
}

}  // namespace vkprobe::ui
