// Everything the process writes to its standard output and standard error (file descriptors
// 1 and 2, so also what child processes started meanwhile inherit) goes to a temporary file
// while an OutputCapture is active, so a test can read what the program printed.
#pragma once

#include <string>

namespace vkprobe::e2e {

class OutputCapture {
 public:
  OutputCapture();
  // Restores the two descriptors when Finish() has not, and passes on what was captured, so a
  // failure reported meanwhile is not lost.
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Restores the two descriptors and returns everything written while the capture was active.
  std::string Finish();

 private:
  int file_fd_ = -1;
  int saved_stdout_ = -1;
  int saved_stderr_ = -1;
};

}  // namespace vkprobe::e2e
