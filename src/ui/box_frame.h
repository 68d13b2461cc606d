// The frame of the parameter list and the answer box, drawn on the screen's own pixels. At a
// fractional scale the toolkit rounds the box's and its viewport's pixel bounds apart, and its
// frame line, drawn at the scaled position, can fall under the viewport, which paints over it:
// at 1.5 a side of the frame was missing. This frame takes the box's outermost pixels, which
// the viewport never covers, and at scale 1 is the style's frame exactly. While the box has
// the focus the frame is in the highlight colour, as the style marks a focused line field.
#pragma once

#include <QAbstractScrollArea>

namespace vkprobe::ui {

// From now on `box` draws its frame so.
void FrameOnDevicePixels(QAbstractScrollArea& box);

}  // namespace vkprobe::ui
