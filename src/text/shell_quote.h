// A text as one bash word that gives back its exact bytes: in single quotes, or, for text with
// control bytes or bytes that are not UTF-8, in the $'...' form with those bytes as \xNN, so
// that neither the shell, a terminal nor the clipboard changes them. A NUL byte cannot be in
// an argument at all; bash would end the word there.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::text {

std::string ShellQuote(std::string_view text);

}  // namespace vkprobe::text
