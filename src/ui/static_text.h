// A static text label drawn the way the windows' labels are: left-aligned, no word wrap, a CR,
// an LF or both start a line, rows are the layout's text height apart, a line wider than the label
// ends in "...", and what falls below the label's height is clipped.
#pragma once

#include <QLabel>

namespace vkprobe::ui {

class StaticText : public QLabel {
 public:
  explicit StaticText(const QString& text, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList Lines() const;
};

}  // namespace vkprobe::ui
