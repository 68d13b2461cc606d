/*
 * Derives the application's title from the path of its executable.
 */
#include "ui/app_title.h"

#include <QCoreApplication>

namespace vkprobe::ui {

QString TitleFromExecutable(const QString& executable_path) {
  // Without a slash lastIndexOf gives -1, so the whole path is kept.
  QString name = executable_path.mid(executable_path.lastIndexOf(u'/') + 1);
  if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return TitleFromExecutable(QCoreApplication::applicationFilePath()); }

}  // namespace vkprobe::ui
