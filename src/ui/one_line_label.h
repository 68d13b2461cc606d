// A label of one line that never widens its window: cut to its width with "…" where the line
// is longer, the whole line in its tip and for screen readers.
#pragma once

#include <QLabel>
#include <QString>

namespace vkprobe::ui {

class OneLineLabel : public QLabel {
 public:
  OneLineLabel();

  void SetLine(const QString& line);
  const QString& Line() const { return line_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QString line_;
};

}  // namespace vkprobe::ui
