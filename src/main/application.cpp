#include "main/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

#include "ui/app_title.h"
#include "ui/error_box.h"
#include "ui/mnemonic_keys.h"

namespace vkprobe::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt's X11 window class and the desktop entry both follow these, before any window exists.
  setApplicationName(ui::ApplicationTitle());
  setDesktopFileName(ui::ApplicationTitle());
  // Qt's own texts, such as the entries of a text box's context menu, in the windows' language;
  // the file dialog's kinds of file, sizes and dates follow the default locale.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  auto* qt_texts = new QTranslator(this);
  if (qt_texts->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(qt_texts);
  }
  ui::KeepMnemonicsOnBothLayouts(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {  // vkprobe::Error and whatever the library throws
    ui::ShowError(error);
  }
  return true;
}

}  // namespace vkprobe::app
