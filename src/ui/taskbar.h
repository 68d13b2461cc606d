// Keeping a window of its own off the taskbar without making it a dialog or a tool window,
// which window managers keep in front of the other windows. On X11 the window carries the
// EWMH state _NET_WM_STATE_SKIP_TASKBAR, which taskbars honour; other displays have no such
// request, and there the window keeps its entry.
#pragma once

class QWidget;

namespace vkprobe::ui {

// Asks the window manager to leave the shown `window` off the taskbar. Called every time the
// window has been shown (a window manager drops the state when the window is hidden), once it
// has asked to be mapped: the window manager takes the request after the window.
void KeepOffTaskbar(QWidget& window);

// Shows `window` in front and active, restored first when the user minimised it: a window off
// the taskbar has no other way back than the control that opens it.
void BringBack(QWidget& window);

}  // namespace vkprobe::ui
