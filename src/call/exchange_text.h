// One hop of the exchange as curl -v shows it: the request with "> " before each line, the
// answer head with "< ".
#pragma once

#include <string>

#include "http/exchange_journal.h"

namespace vkprobe::call {

std::string VerboseText(const http::ExchangeRecord& hop);

}  // namespace vkprobe::call
