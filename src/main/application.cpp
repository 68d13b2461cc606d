#include "main/application.h"

#include <exception>

#include "ui/app_title.h"
#include "ui/error_box.h"

namespace vkprobe::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt's X11 window class and the desktop entry both follow these, before any window exists.
  setApplicationName(ApplicationTitle());
  setDesktopFileName(ApplicationTitle());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {  // vkprobe::Error and whatever the library throws
    ShowError(error);
  }
  return true;
}

}  // namespace vkprobe::ui
