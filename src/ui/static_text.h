// A static text label drawn the way the windows' labels are: left-aligned, no word wrap, a CR,
// an LF or both start a line, and rows are the layout's text height apart. A label sized to its
// text follows its font, so a font wider than the designed one makes it grow rather than cut.
// A fixed-size label ends a line wider than itself in "..." and clips what falls below it.
#pragma once

#include <QLabel>

namespace vkprobe::ui {

class StaticText : public QLabel {
 public:
  enum class Sizing { kToText, kFixed };

  StaticText(const QString& text, Sizing sizing, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList Lines() const;

  const Sizing sizing_;
};

// `line` as a row `width` pixels wide shows it: whole when it fits, else its longest start
// that fits with "..." after it.
QString CutLine(const QString& line, const QFontMetrics& metrics, int width);

}  // namespace vkprobe::ui
