// A message as a terminal shows it: the window's texts break their lines with CR LF, and the
// lines a terminal program writes end in LF alone.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::cli {

// `text` with each CR LF as LF; a CR on its own stays.
std::string TerminalLines(std::string_view text);

}  // namespace vkprobe::cli
