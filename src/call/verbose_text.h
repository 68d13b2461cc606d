// One hop as curl -v shows it: the request with "> " before each line, each answer block's
// head with "< ", read off the hop's fields.
#pragma once

#include <string>

#include "http/journal.h"

namespace vkprobe::cli {

std::string VerboseText(const http::Hop& hop);

}  // namespace vkprobe::cli
