#include "ui/combo_escape.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace vkprobe::ui {

namespace {

class ListEscape : public QObject {
 public:
  explicit ListEscape(QComboBox& box) : QObject(&box), box_(box) {}

  // Before the list's own filter, which view() made: that one closes the list at once and lets
  // the key go on to the shortcuts. Taken here, the key reaches the list, which closes on it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Cancel) || !box_.view()->isVisible()) return false;
    key->accept();
    return true;
  }

 private:
  QComboBox& box_;
};

}  // namespace

void EscapeClosesList(QComboBox& box) { box.view()->installEventFilter(new ListEscape(box)); }

}  // namespace vkprobe::ui
