/*
 * Scans the status text word by word, taking the number that directly follows the label.
 */
#include "peak_memory.h"

#include <fstream>
#include <string>

namespace vkprobe::bench {

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kb = -1;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

}  // namespace vkprobe::bench
