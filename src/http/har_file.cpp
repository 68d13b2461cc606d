/*
 * Builds the whole log in memory, then writes it with POSIX calls, turning a failed open, write or
 * close into an Error through Fail.
 */
#include "http/har_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "error.h"

namespace vkprobe::http {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw Error("cannot write the HAR file " + path + ": " + std::strerror(error));
}

}  // namespace

void WriteHarFile(const std::string& path, const std::deque<Hop>& hops,
                  const std::optional<HarMask>& mask) {
  std::vector<const Hop*> list;
  list.reserve(hops.size());
  for (const Hop& hop : hops) list.push_back(&hop);
  // Done before the file is opened, so a throw here leaves an existing file untouched.
  const std::string har = HarText(list, mask);

  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) Fail(path, errno);
  std::string_view rest = har;
  while (!rest.empty()) {
    const ssize_t written = write(file, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // close may overwrite errno, so the write's reason is saved first.
      const int error = errno;
      close(file);
      Fail(path, error);
    }
    // write may take fewer bytes than asked; the loop sends the rest.
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (close(file) != 0) Fail(path, errno);
}

}  // namespace vkprobe::http
