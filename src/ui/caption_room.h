// Room for a dialog's caption in its title bar. On Wayland compositors that leave the title bar
// to the program (weston, GNOME's), Qt draws it: the caption in the application's font at 14
// pixels, placed as if centred but by its width in the application's own font size, and clipped
// where its three 18-pixel buttons begin, 5 pixels apart and 5 pixels from the caption, inside
// a 3-pixel border. A caption wider at 14 pixels than at the font's own size so runs further
// right than centred; it shows whole only when the window leaves room for that.
#pragma once

#include <QBoxLayout>
#include <QString>

namespace vkprobe::ui {

// The narrowest window that shows `caption` whole in such a title bar.
int CaptionWidth(const QString& caption);

// Keeps the window that `layout` lays out at least CaptionWidth(caption) wide.
void KeepRoomForCaption(QBoxLayout& layout, const QString& caption);

}  // namespace vkprobe::ui
