#include "ui/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/app_title.h"
#include "ui/qt_text.h"

namespace vkprobe::ui {

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void ShowErrorBox(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ToQString(ErrorBoxText(message)),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace vkprobe::ui
