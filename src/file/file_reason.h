// Why a file that is no regular file cannot be read or replaced, for the writer's and the
// reader's messages alike.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vkprobe::file {

inline std::string NotRegularReason(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(status.st_mode)) return "Is a FIFO, not a regular file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "Is a device, not a regular file";
  if (S_ISSOCK(status.st_mode)) return "Is a socket, not a regular file";
  return "Not a regular file";
}

}  // namespace vkprobe::file
