// The message of the vkprobe::Error an action throws, for tables of refusals; "no error" when
// it throws none.
#pragma once

#include <functional>
#include <string>

#include "error.h"

namespace vkprobe::test {

inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return std::string(error.Message());
  }
  return "no error";
}

}  // namespace vkprobe::test
