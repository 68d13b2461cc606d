// A duration in milliseconds with their fraction, as timings are shown and logged.
#pragma once

#include <chrono>

namespace vkprobe::text {

inline double Milliseconds(std::chrono::microseconds span) {
  return static_cast<double>(span.count()) / 1000.0;
}

}  // namespace vkprobe::text
