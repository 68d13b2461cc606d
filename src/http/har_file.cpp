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
  std::vector<const Hop*> list;
  list.reserve(hops.size());
  for (const Hop& hop : hops) list.push_back(&hop);
  HarFileWriter writer(path, std::move(list), mask);
  while (writer.WriteNext()) {
  }
}

HarFileWriter::HarFileWriter(const std::string& path, std::vector<const Hop*> hops,
                             const std::optional<HarMask>& mask)
    : path_(path), pieces_(std::move(hops), mask) {
  file_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file_ < 0) Fail(errno);
}

HarFileWriter::~HarFileWriter() {
  if (file_ >= 0) close(file_);
}

bool HarFileWriter::WriteNext() {
  if (file_ < 0) return false;
  std::string piece;
  if (!pieces_.Next(piece)) {
    const int file = std::exchange(file_, -1);
    if (close(file) != 0) Fail(errno);
    return false;
  }
  std::string_view rest = piece;
  while (!rest.empty()) {
    const ssize_t written = write(file_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail(errno);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void HarFileWriter::Fail(int error) {
  if (file_ >= 0) close(file_);
  file_ = -1;
  throw Error("cannot write the HAR file " + path_ + ": " + std::strerror(error));
}

}  // namespace vkprobe::http
