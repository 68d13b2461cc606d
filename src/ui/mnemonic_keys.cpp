#include "ui/mnemonic_keys.h"

#include <QKeyEvent>
#include <QWidget>

#include "ui/layout_twin.h"

namespace vkprobe::ui {

namespace {

// Sees a key press only when no shortcut took it; sends the press again, and then that of the
// twin key, each of which the application tries as a shortcut first, as it does with every
// press it did not get from the keyboard, and which comes back here when none took it either.
class MnemonicKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (trying_) {
      untaken_ = true;
      return true;
    }
    // Once, where the press begins; the parents it goes on to have had their chance.
    auto* widget = qobject_cast<QWidget*>(receiver);
    QWidget* focus = QApplication::focusWidget();
    if (!widget || (widget != focus && !(focus == nullptr && widget->isWindow()))) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || press->key() > 0xFFFF) {
      return false;
    }
    // The key as it came, too: on X11 the ru group offers the shortcuts a key of its own only
    // by the character the key gives in a latin layout.
    const QChar key(press->key());
    const QChar twin = LayoutTwin(key);
    if (twin.isNull()) return false;
    for (const QChar character : {key, twin}) {
      QKeyEvent again(QEvent::KeyPress, character.unicode(), press->modifiers(),
                      QString(character.toLower()));
      trying_ = true;
      untaken_ = false;
      QCoreApplication::sendEvent(receiver, &again);
      trying_ = false;
      if (!untaken_) return true;
    }
    return false;
  }

 private:
  bool trying_ = false;
  bool untaken_ = false;
};

}  // namespace

void KeepMnemonicsOnBothLayouts(QApplication& application) {
  application.installEventFilter(new MnemonicKeys(&application));
}

}  // namespace vkprobe::ui
