// Test helpers for the program's windows: both windows created as start-up creates them, and
// the user's keystrokes into a dialog's line field.
#pragma once

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <memory>

#include "main/Unit1.h"
#include "settings/settings.h"

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace vkprobe::ui::test {

// Form1 and Form2 for one test, shown main window, logged out.
class Forms {
 public:
  explicit Forms(const settings::Settings& settings);
  TForm1& Main() { return *form1_; }

 private:
  std::unique_ptr<TForm1> form1_;
};

// The made-up settings of tests that reach no server.
settings::Settings OfflineSettings();

QLineEdit* Field(QWidget* dialog);
QPushButton* Button(QWidget* dialog, const QString& text);
// Types `text` character by character, as key presses carrying the characters.
void Type(QWidget* widget, const QString& text);
// The context menu a right click near the top left of `area` opens, null when none opens.
QMenu* OpenContextMenu(QAbstractScrollArea* area);

}  // namespace vkprobe::ui::test
