// The program's one error type: an exception carrying the exact text the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace vkprobe {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vkprobe
