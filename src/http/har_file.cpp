#include "http/har_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "error.h"

namespace vkprobe::http {

void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask) {
  HarFileWriter writer(path, mask);
  for (const Hop& hop : hops) writer.Write(hop);
  writer.Finish();
}

HarFileWriter::HarFileWriter(const std::string& path, const std::optional<HarMask>& mask)
    : path_(path), pieces_(mask) {
  file_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file_ < 0) Fail(errno);
}

HarFileWriter::~HarFileWriter() {
  if (file_ >= 0) close(file_);
}

void HarFileWriter::Write(const Hop& hop) { WriteText(pieces_.Entry(hop)); }

void HarFileWriter::Finish() {
  WriteText(pieces_.End());
  const int file = std::exchange(file_, -1);
  if (close(file) != 0) Fail(errno);
}

void HarFileWriter::WriteText(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(file_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail(errno);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void HarFileWriter::Fail(int error) {
  if (file_ >= 0) close(file_);
  file_ = -1;
  throw Error("cannot write the HAR file " + path_ + ": " + std::strerror(error));
}

}  // namespace vkprobe::http
