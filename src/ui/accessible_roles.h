// Where the toolkit's own interfaces tell screen readers the wrong thing on Linux, an interface
// of our own for that widget: a top-level widget reads as a filler, not as a window; a combo
// box is named by its current choice instead of by its name; a tab bar's open tab carries no
// "selected" state.
#pragma once

#include <QAccessibleInterface>
#include <QComboBox>
#include <QObject>
#include <QTabBar>
#include <QWidget>

namespace vkprobe::ui {

// Screen readers get `object` through `accessible` from now on, in place of any interface
// the toolkit made for it already.
void ReplaceAccessible(QObject& object, QAccessibleInterface* accessible);

void ReadAsWindow(QWidget& window);
// Named by its accessible name; its value is the current choice.
void ReadByItsName(QComboBox& box);
void ReadOpenTabAsSelected(QTabBar& bar);

}  // namespace vkprobe::ui
