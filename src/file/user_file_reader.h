// Reading a file the user named (a parameter set, a captured body): regular files only, so
// that a FIFO or a device can never block the program, and never more than the bound the
// caller sets, which is enforced while reading. A symlink to a regular file reads as that
// file. A UTF-8 byte order mark at the start is no part of the content, as in the settings.
#pragma once

#include <cstddef>
#include <string>

namespace vkprobe::file {

// What is read and how much of it may be: the noun names it in messages ("the parameter
// file").
struct UserFile {
  std::string noun;
  std::size_t max_bytes;
};

// The bytes of the file at `path`. Throws vkprobe::Error "cannot read <noun> <path>:
// <reason>." when it cannot be opened or read or is no regular file, and "<noun> <path> is
// larger than <max>" past the bound.
std::string ReadUserFile(const std::string& path, const UserFile& kind);

// The same for an open descriptor (standard input), named `name` in messages; it may be a
// pipe or a terminal, read until its end.
std::string ReadUserInput(int descriptor, const std::string& name, const UserFile& kind);

}  // namespace vkprobe::file
