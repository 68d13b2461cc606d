// The windows' font: Tahoma at 8 points (11 pixels at 96 dpi). Wine's free Tahoma is loaded
// from its own folder, which fontconfig does not scan; without it the default sans stands in.
#pragma once

#include <QFont>

namespace vkprobe::ui {

QFont WindowFont();

// The height of one row of text in the windows' layout (labels, list items): the 13 pixels
// the layout was designed with, whatever height the font itself reports.
inline constexpr int kTextHeight = 13;

}  // namespace vkprobe::ui
