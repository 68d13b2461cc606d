#include "ui/static_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

#include "ui/window_font.h"

namespace vkprobe::ui {

StaticText::StaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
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

void StaticText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  int top = 0;
  for (const QString& line : Lines()) {
    if (top >= height()) break;
    painter.drawText(QRect(0, top, width(), kTextHeight), Qt::AlignLeft | Qt::AlignTop,
                     fontMetrics().elidedText(line, Qt::ElideRight, width()));
    top += kTextHeight;
  }
}

}  // namespace vkprobe::ui
