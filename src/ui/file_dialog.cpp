#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>

#include "error.h"
#include "ui/qt_text.h"

namespace vkprobe::ui {

namespace {

// Qt's file dialog reads and writes its state through QSettings in the user scope; pointed at
// a temporary directory, that state lives as long as the program. Done before the first
// dialog, not at start-up, which never needs it.
void KeepDialogStateForThisRun() {
  static QTemporaryDir run_directory;
  static const bool redirected = [] {
    if (!run_directory.isValid()) {
      throw Error("cannot make a temporary directory for the file dialog: " +
                  ToAnsi(run_directory.errorString()));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, run_directory.path());
    return true;
  }();
  (void)redirected;
}

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return ToAnsi(path);
}

}  // namespace

std::optional<std::string> OpenFileName(QWidget* parent, const QString& caption) {
  KeepDialogStateForThisRun();
  return Chosen(QFileDialog::getOpenFileName(parent, caption));
}

std::optional<std::string> SaveFileName(QWidget* parent, const QString& caption) {
  KeepDialogStateForThisRun();
  return Chosen(QFileDialog::getSaveFileName(parent, caption));
}

}  // namespace vkprobe::ui
