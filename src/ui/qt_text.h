// Crossing between the toolkit's strings and the program's 8-bit texts; both directions go
// through the text module, the one place that converts characters.
#pragma once

#include <QString>
#include <string>

namespace vkprobe::ui {

QString ToQString(const std::string& text);
std::string ToAnsi(const QString& text);

}  // namespace vkprobe::ui
