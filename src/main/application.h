// The application object: names the program after its executable (window class and
// desktop entry, so the windows share one taskbar entry) and is the one place where an error
// escaping any event handler is caught and shown in the standard error box. Qt's own texts
// are in Russian, as the windows are.
#pragma once

#include <QApplication>

namespace vkprobe::app {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  // Delivers the event; an error thrown by the handler ends that handler, is shown in the
  // error box, and the event loop goes on.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vkprobe::app
