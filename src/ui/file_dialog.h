// The open and save dialogs for a file the user picks: the toolkit's own file dialog, modal to
// `parent`, in Russian as the windows are. Each starts in the directory of the last file chosen
// in this run; the history and last directory that Qt's dialog would keep in the user's settings
// (QtProject.conf) go to a directory of this run's, removed when the program ends, so no run
// leaves state for the next.
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace vkprobe::ui {

// The path of an existing file the user chose, nothing when the dialog was cancelled.
std::optional<std::string> OpenFileName(QWidget* parent, const QString& caption);

// The path to write to (an existing file only after the user agreed to replace it), nothing
// when the dialog was cancelled; the dialog offers `name` in the last directory.
std::optional<std::string> SaveFileName(QWidget* parent, const QString& caption,
                                        const QString& name);

// A name that tells saves apart by their time: "vkprobe-YYYYMMDD-HHMMSS" at `at`'s local time,
// then `ending`, such as ".har".
QString TimedName(const QDateTime& at, const QString& ending);

}  // namespace vkprobe::ui
