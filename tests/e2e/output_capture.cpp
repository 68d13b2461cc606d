/*
 * Points descriptors 1 and 2 at an unnamed temporary file and later puts them back and reads the
 * file. The constructor saves duplicates of the original descriptors, which Finish() restores
 * before it collects the text. The destructor calls Finish() only if no one has, using file_fd_ as
 * the mark, and writes the text to the restored standard output.
 */
#include "output_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace vkprobe::e2e {

namespace {

void FlushStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace

OutputCapture::OutputCapture() {
  char name[] = "/tmp/vkprobe-output-XXXXXX";
  file_fd_ = mkostemp(name, O_CLOEXEC | O_APPEND);
  if (file_fd_ < 0) throw std::runtime_error("output capture: no temporary file");
  unlink(name);
  // Text still buffered from before the capture must go to the old destination, not into the file.
  FlushStreams();
  saved_stdout_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  saved_stderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_stdout_ < 0 || saved_stderr_ < 0 || dup2(file_fd_, STDOUT_FILENO) < 0 ||
      dup2(file_fd_, STDERR_FILENO) < 0) {
    throw std::runtime_error("output capture: cannot redirect");
  }
}

OutputCapture::~OutputCapture() {
  if (file_fd_ < 0) return;
  const std::string captured = Finish();
  (void)!write(STDOUT_FILENO, captured.data(), captured.size());
}

// May run only once, since it closes the saved descriptors. Flushing comes before restoring, or
// buffered text would miss the file.
std::string OutputCapture::Finish() {
  FlushStreams();
  dup2(saved_stdout_, STDOUT_FILENO);
  dup2(saved_stderr_, STDERR_FILENO);
  close(saved_stdout_);
  close(saved_stderr_);
  std::string captured;
  char buffer[4096];
  ssize_t got = 0;
  off_t offset = 0;
  while ((got = pread(file_fd_, buffer, sizeof buffer, offset)) > 0) {
    captured.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
  close(file_fd_);
  file_fd_ = -1;
  return captured;
}

}  // namespace vkprobe::e2e
