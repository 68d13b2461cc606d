// A header as the one line that shows it: "Name: value", or "Name:" when the value is empty,
// as a received header block spells it. The line end is the caller's.
#pragma once

#include <string>

#include "http/answer_reader.h"

namespace vkprobe::http {

std::string HeaderLine(const Header& header);

}  // namespace vkprobe::http
