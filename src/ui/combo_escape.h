// Esc in a combo box's open list closes the list and nothing else. The toolkit's list closes
// itself on the key but lets it go on as a shortcut, so that a window's Esc closed the window
// as well.
#pragma once

#include <QComboBox>

namespace vkprobe::ui {

void EscapeClosesList(QComboBox& box);

}  // namespace vkprobe::ui
