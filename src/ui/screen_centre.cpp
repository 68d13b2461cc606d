#include "ui/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vkprobe::ui {

namespace {

// What the window manager adds around the dialog's client area: known at once where the
// platform draws the frame itself, else read off a shown window.
QMargins FrameMargins(const QWidget& dialog) {
  if (const QMargins own = dialog.windowHandle()->frameMargins(); !own.isNull()) return own;
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window != dialog.windowHandle()) return window->frameMargins();
  }
  return {};
}

}  // namespace

void CentreOnScreen(QWidget& dialog) {
  dialog.adjustSize();
  dialog.winId();  // the window, whose frame the platform may know before it shows
  const QMargins frame = FrameMargins(dialog);
  const QSize outer = dialog.size().grownBy(frame);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint frame_place(screen.x() + (screen.width() - outer.width()) / 2,
                           screen.y() + (screen.height() - outer.height()) / 2);
  // move() places the frame as far as the toolkit knows the frame yet (not at all before the
  // window manager framed the window): the rest of the frame is added by hand.
  const QPoint known_frame = dialog.geometry().topLeft() - dialog.pos();
  dialog.move(frame_place + QPoint(frame.left(), frame.top()) - known_frame);
}

}  // namespace vkprobe::ui
