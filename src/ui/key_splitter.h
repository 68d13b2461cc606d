// A splitter that the keyboard moves too: Tab stops at its handle, which then takes the
// highlight colour, and the arrow keys across the split move it a line of text at a time.
// Screen readers know the splitter and its handle, a separator, by the name given.
#pragma once

#include <QSplitter>
#include <QString>

namespace vkprobe::ui {

class KeySplitter : public QSplitter {
 public:
  KeySplitter(Qt::Orientation orientation, const QString& name);

 protected:
  QSplitterHandle* createHandle() override;

 private:
  QString name_;
};

}  // namespace vkprobe::ui
