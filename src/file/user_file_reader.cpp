/*
 * Reads a user's input into memory under a size bound and turns failures into errors that name it.
 * The path version opens the file, checks its type and hands the descriptor to the descriptor
 * version, which does the reading for both.
 */
#include "file/user_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"
#include "file/file_reason.h"

namespace vkprobe::file {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whole multiples of 1048576 are shown in MiB, so 2097152 gives "2 MiB" and 1000 gives "1000
// bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void Fail(const std::string& name, const UserFile& kind, const std::string& reason) {
  throw Error("cannot read " + kind.noun + " " + name + ": " + reason);
}

// Closes the file on every way out, including when Fail throws.
struct Descriptor {
  int descriptor;
  ~Descriptor() {
    if (descriptor >= 0) close(descriptor);
  }
};

}  // namespace

std::string ReadUserInput(int descriptor, const std::string& name, const UserFile& kind) {
  // One byte past the bound tells a file at the bound from a larger one; nothing past that
  // is read.
  std::string bytes(kind.max_bytes + 1, '\0');
  std::size_t size = 0;
  // A read may return less than asked, as pipes often do, so only a result of 0 counts as the end.
  while (size < bytes.size()) {
    const ssize_t got = read(descriptor, bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(name, kind, std::strerror(errno));
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  if (bytes.starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
  // `size` was taken before the mark was removed, so the mark's three bytes count towards the
  // bound.
  if (size > kind.max_bytes) {
    throw Error(kind.noun + " " + name + " is larger than " + SizeText(kind.max_bytes));
  }
  return bytes;
}

std::string ReadUserFile(const std::string& path, const UserFile& kind) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
  const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.descriptor < 0) Fail(path, kind, std::strerror(errno));
  struct stat status {};
  // Asks about the opened file, not the path, so the type checked belongs to the very file that is
  // read.
  if (fstat(file.descriptor, &status) != 0) Fail(path, kind, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) Fail(path, kind, NotRegularReason(status));
  return ReadUserInput(file.descriptor, path, kind);
}

}  // namespace vkprobe::file
