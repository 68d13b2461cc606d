// Parameter sets kept as plain files, the one format vkprobe-call's --params and the main
// window both read and write: one parameter line per line of the file, its bytes as typed.
// Reading splits at LF, CR LF or CR and needs no line break after the last line; writing ends
// every line with LF. An empty line adds nothing, as adding an empty text to the list does.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace vkprobe::request {

// 1 MiB. A set is typed by hand: a larger file is not one, and is refused before it fills
// memory.
inline constexpr std::size_t kMaxParamFileBytes = std::size_t{1} << 20;

// The lines of a set read from `in`. Throws vkprobe::Error naming the file `name` when it
// cannot be read, holds a NUL byte or is larger than kMaxParamFileBytes.
std::vector<std::string> ReadParamLines(std::istream& in, const std::string& name);

// The same for the file at `path`.
std::vector<std::string> ReadParamFile(const std::string& path);

// The file's bytes for these lines. Throws vkprobe::Error naming the file `name` for a line
// that would not read back as itself (one with a line break or a NUL byte) and for a set
// larger than kMaxParamFileBytes, so that whatever is saved can be opened again.
std::string ParamFileText(const std::vector<std::string>& lines, const std::string& name);

// Writes ParamFileText(lines) to `path`, replacing the file; throws vkprobe::Error naming the
// file when it cannot be written.
void WriteParamFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace vkprobe::request
