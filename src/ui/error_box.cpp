#include "ui/error_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "error.h"
#include "ui/accessible_text.h"
#include "ui/app_title.h"
#include "ui/qt_text.h"

namespace vkprobe::ui {

namespace {

// The box's labels as screen readers read them: the icon as what it means, the text as shown.
void NameForScreenReaders(QMessageBox& box, const QString& text) {
  for (QLabel* label : box.findChildren<QLabel*>()) {
    label->setAccessibleName(label->pixmap().isNull() ? AccessibleName(text)
                                                      : QStringLiteral("Ошибка"));
  }
}

}  // namespace

std::string ErrorBoxText(const std::string& message) { return ShownErrorText(message); }

void ShowErrorBox(const std::string& message) {
  // A NUL would end the text on screen: the box shows the whole message, each NUL as the
  // symbol for it (U+2400).
  const QString text = ToQString(ErrorBoxText(message)).replace(QChar(u'\0'), QChar(0x2400));
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  NameForScreenReaders(box, text);
  box.exec();
}

void ShowError(const std::exception& error) { ShowErrorBox(std::string(WholeMessage(error))); }

}  // namespace vkprobe::ui
