#include "http/header_line.h"

namespace vkprobe::http {

std::string HeaderLine(const Header& header) {
  return header.value.empty() ? header.name + ":" : header.name + ": " + header.value;
}

}  // namespace vkprobe::http
