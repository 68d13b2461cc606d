#include "ui/key_splitter.h"

#include "ui/accessible_roles.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace vkprobe::ui {

namespace {

class KeyHandle : public QSplitterHandle {
 public:
  KeyHandle(Qt::Orientation orientation, QSplitter* splitter)
      : QSplitterHandle(orientation, splitter) {
    setFocusPolicy(Qt::TabFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool vertical = orientation() == Qt::Vertical;
    const int back = vertical ? Qt::Key_Up : Qt::Key_Left;
    const int on = vertical ? Qt::Key_Down : Qt::Key_Right;
    if (event->key() != back && event->key() != on) return QSplitterHandle::keyPressEvent(event);
    const int step = fontMetrics().height() * (event->key() == on ? 1 : -1);
    moveSplitter((vertical ? y() : x()) + step);
  }

  void paintEvent(QPaintEvent* event) override {
    QSplitterHandle::paintEvent(event);
    if (hasFocus()) QPainter(this).fillRect(rect(), palette().color(QPalette::Highlight));
  }

  void focusInEvent(QFocusEvent* event) override {
    QSplitterHandle::focusInEvent(event);
    update();
  }

  void focusOutEvent(QFocusEvent* event) override {
    QSplitterHandle::focusOutEvent(event);
    update();
  }
};

}  // namespace

KeySplitter::KeySplitter(Qt::Orientation orientation, const QString& name)
    : QSplitter(orientation), name_(name) {
  setAccessibleName(name);
}

QSplitterHandle* KeySplitter::createHandle() {
  auto* handle = new KeyHandle(orientation(), this);
  handle->setAccessibleName(name_);
  ReplaceAccessible(*handle, new QAccessibleWidget(handle, QAccessible::Separator));
  return handle;
}

}  // namespace vkprobe::ui
