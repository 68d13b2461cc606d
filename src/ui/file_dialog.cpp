#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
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

// Where the last dialog of this run was left, for the next to start in; empty before the first.
QString& LastDirectory() {
  static QString directory;
  return directory;
}

// The list's sizes and dates in Russian, which Qt writes in the system's locale, and
// directories called "Папка", a text Qt's Russian translations lack.
class RussianColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == 0) {
      return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex file = mapToSource(index);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    switch (index.column()) {
      case 1:
        // Exact, as the exchange window counts bytes; Qt would write "KiB" even here.
        return files->isDir(file) ? QString()
                                  : russian.toString(files->size(file)) + QStringLiteral(" Б");
      case 2:
        return files->isDir(file) ? QStringLiteral("Папка") : files->type(file);
      case 3:
        return russian.toString(files->lastModified(file), QLocale::ShortFormat);
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }
};

std::optional<std::string> Chosen(QFileDialog& dialog) {
  dialog.setProxyModel(new RussianColumns(&dialog));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString path = dialog.selectedFiles().value(0);
  if (path.isEmpty()) return std::nullopt;
  LastDirectory() = QFileInfo(path).absolutePath();
  return ToAnsi(path);
}

}  // namespace

std::optional<std::string> OpenFileName(QWidget* parent, const QString& caption) {
  KeepDialogStateForThisRun();
  QFileDialog dialog(parent, caption, LastDirectory());
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Chosen(dialog);
}

std::optional<std::string> SaveFileName(QWidget* parent, const QString& caption,
                                        const QString& name) {
  KeepDialogStateForThisRun();
  QFileDialog dialog(parent, caption, LastDirectory());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(name);
  return Chosen(dialog);
}

QString TimedName(const QDateTime& at, const QString& ending) {
  return at.toLocalTime().toString(QStringLiteral("'vkprobe-'yyyyMMdd-HHmmss")) + ending;
}

}  // namespace vkprobe::ui
