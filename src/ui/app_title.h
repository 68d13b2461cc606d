// The application title: it captions the message dialog, the error box and the taskbar entry.
#pragma once

#include <QString>

namespace vkprobe::ui {

// The executable's file name without its directory and without everything from the first
// "." on, every character after the first in lower case ("/opt/Tool.Bin" gives "Tool").
QString TitleFromExecutable(const QString& executable_path);

// The running program's title; needs the application object.
QString ApplicationTitle();

}  // namespace vkprobe::ui
