// Mnemonics on both keyboard layouts: Alt with a key that no shortcut of the window takes
// tries the character the same key gives in the other of the us and ru layouts, so that
// "&Фильтр" answers Alt+A in the us layout as it answers Alt+Ф in the ru one, and "Копировать
// &URL" answers Alt+Г. For every window of the application, dialogs included, once installed.
// Two mnemonics of one window must then not share a key.
#pragma once

#include <QApplication>

namespace vkprobe::ui {

void KeepMnemonicsOnBothLayouts(QApplication& application);

}  // namespace vkprobe::ui
