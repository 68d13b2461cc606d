#include "ui/one_line_label.h"

#include <QResizeEvent>

namespace vkprobe::ui {

OneLineLabel::OneLineLabel() {
  setWordWrap(false);
  // As high as one line of text, as wide as the layout makes it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setTextFormat(Qt::PlainText);
}

void OneLineLabel::SetLine(const QString& line) {
  line_ = line;
  setToolTip(line);
  setAccessibleName(line);
  Fit();
}

void OneLineLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void OneLineLabel::Fit() {
  setText(fontMetrics().elidedText(line_, Qt::ElideRight, contentsRect().width()));
}

}  // namespace vkprobe::ui
