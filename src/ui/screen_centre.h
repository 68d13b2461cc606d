// Centring a dialog on the screen, its frame included, before it first shows. The toolkit's own
// placement subtracts the whole height of a frame where half of it belongs, and so puts a
// dialog half a title bar too high.
#pragma once

class QWidget;

namespace vkprobe::ui {

// Places the laid out, not yet shown `dialog` so that its frame's centre is the primary
// screen's centre. The frame is the dialog's own where the platform knows it before the dialog
// shows, else taken to be as thick as that of a window already shown (a window manager frames
// a window only once it shows), none when no window is shown.
void CentreOnScreen(QWidget& dialog);

}  // namespace vkprobe::ui
