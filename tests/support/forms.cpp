/*
 * Puts the program's windows on screen for a widget test and drives them with synthetic input. The
 * constructor waits for the main window to become active, and the free functions then find a
 * dialog's widgets, type into them or open a context menu.
 */
#include "forms.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

#include "main/startup.h"

namespace vkprobe::ui::test {

Forms::Forms(const settings::Settings& settings) : form1_(app::CreateForms(settings)) {
  form1_->show();
  form1_->activateWindow();
  if (!QTest::qWaitForWindowActive(form1_.get())) qWarning("the main window did not become active");
}

settings::Settings OfflineSettings() {
  return {"270415", "T3stS3cr3t", "http://127.0.0.1:9", "http://127.0.0.1:9/api.php"};
}

QLineEdit* Field(QWidget* dialog) { return dialog->findChild<QLineEdit*>(); }

QPushButton* Button(QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // The key code comes from the upper-case letter while the text keeps its case: 'a' sends Key_A
    // with "a".
    QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()),
                        QString(c), Qt::NoModifier);
  }
}

QMenu* OpenContextMenu(QAbstractScrollArea* area) {
  const QPoint at(10, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
  QApplication::sendEvent(area->viewport(), &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

}  // namespace vkprobe::ui::test
