#include "file/atomic_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "error.h"
#include "file/file_reason.h"

namespace vkprobe::file {

namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t DefaultMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0644 & ~mask;
}

}  // namespace

AtomicWriter::AtomicWriter(std::string path, std::string noun, Privacy privacy)
    : path_(std::move(path)), noun_(std::move(noun)) {
  mode_t mode = DefaultMode();
  struct stat target {};
  if (lstat(path_.c_str(), &target) == 0) {
    if (!S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) Fail(NotRegularReason(target));
    if (S_ISREG(target.st_mode)) mode = target.st_mode & 0777;
    // The rename would replace a file its owner made read-only; writing in place would be
    // refused, and so is this.
    if (S_ISREG(target.st_mode) && faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
      Fail(std::strerror(errno));
    }
  } else if (errno != ENOENT) {
    Fail(std::strerror(errno));
  }
  if (privacy == Privacy::kOwnerOnly) mode = 0600;

  const std::string directory = DirectoryOf(path_);
  const std::string name = path_.substr(path_.rfind('/') + 1);
  std::string pattern = directory + "/." + name + ".XXXXXX";
  descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ < 0) Fail(std::strerror(errno));
  temporary_ = pattern;
  // mkostemp's 0600 is narrowed by the umask; the mode is set once the file is ours.
  if (fchmod(descriptor_, mode) != 0) Fail(std::strerror(errno));
}

AtomicWriter::~AtomicWriter() { Discard(); }

void AtomicWriter::Discard() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

void AtomicWriter::Fail(const std::string& reason) {
  Discard();
  throw Error("cannot write " + noun_ + " " + path_ + ": " + reason);
}

void AtomicWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) Fail(std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicWriter::Commit() {
  if (fsync(descriptor_) != 0) Fail(std::strerror(errno));
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (close(descriptor) != 0) Fail(std::strerror(errno));
  if (rename(temporary_.c_str(), path_.c_str()) != 0) Fail(std::strerror(errno));
  temporary_.clear();
  // The rename itself reaches the disk with the directory. The new file is in place already,
  // so a directory that cannot be flushed is no failure of this write.
  const int directory = open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
}

void WriteFile(const std::string& path, std::string_view bytes, const std::string& noun,
               Privacy privacy) {
  AtomicWriter writer(path, noun, privacy);
  writer.Write(bytes);
  writer.Commit();
}

}  // namespace vkprobe::file
