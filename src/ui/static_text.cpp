/*
 * Draws plain text in rows of a fixed height. The text is split at its line breaks anew for each
 * size hint and each paint, so both work on the same rows. A text-sized label resizes itself to
 * its hint when built and after a font change, and painting passes each row through CutLine.
 */
#include "ui/static_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

#include "ui/window_font.h"

namespace vkprobe::ui {

StaticText::StaticText(const QString& text, Sizing sizing, QWidget* parent)
    : QLabel(text, parent), sizing_(sizing) {
  setTextFormat(Qt::PlainText);
  if (sizing_ == Sizing::kToText) adjustSize();
}

QStringList StaticText::Lines() const {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  return text().split(kLineBreak);
}

QSize StaticText::sizeHint() const {
  const QStringList lines = Lines();
  const QFontMetricsF metrics(font());
  qreal width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return {static_cast<int>(std::ceil(width)), static_cast<int>(lines.size()) * kTextHeight};
}

void StaticText::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (sizing_ == Sizing::kToText && event->type() == QEvent::FontChange) adjustSize();
}

void StaticText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  int top = 0;
  for (const QString& line : Lines()) {
    // Rows that start at or below the bottom edge would not be seen, so they are not measured or
    // cut.
    if (top >= height()) break;
    painter.drawText(QRect(0, top, width(), kTextHeight), Qt::AlignLeft | Qt::AlignTop,
                     CutLine(line, fontMetrics(), width()));
    top += kTextHeight;
  }
}

QString CutLine(const QString& line, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(line) <= width) return line;
  static const QString kEllipsis = QStringLiteral("...");
  // The advance of a start grows with its length, so the longest start that fits is found by
  // halving the range of lengths.
  qsizetype fits = 0;
  // The full length is known not to fit, and length 0 is accepted untested, so a width too small
  // for the dots still gives "...". With 10 characters the first length tried is 5, then 7 or 2.
  qsizetype too_long = line.size();
  while (too_long - fits > 1) {
    const qsizetype middle = fits + (too_long - fits) / 2;
    if (metrics.horizontalAdvance(line.left(middle) + kEllipsis) <= width) {
      fits = middle;
    } else {
      too_long = middle;
    }
  }
  return line.left(fits) + kEllipsis;
}

}  // namespace vkprobe::ui
