// Parameter sets kept as plain files, the one format vkprobe-call's --params and the main
// window both read and write: one parameter line per line of the file, its bytes as typed.
// Reading splits at LF, CR LF or CR and needs no line break after the last line; writing ends
// every line with LF. An empty line adds nothing, as adding an empty text to the list does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vkprobe::request {

// 1 MiB. A set is typed by hand: a larger file is not one, and is refused before it fills
// memory.
inline constexpr std::size_t kMaxParamFileBytes = std::size_t{1} << 20;

// The lines of the set in the file at `path`, read as the user's files are (file/
// user_file_reader.h). Throws vkprobe::Error naming the file and the reason when it cannot be
// read, and when it holds a NUL byte or is larger than kMaxParamFileBytes.
std::vector<std::string> ReadParamFile(const std::string& path);

// The same for a set on an open descriptor (vkprobe-call's standard input), named "-".
std::vector<std::string> ReadParamInput(int descriptor);

// The file's bytes for these lines. Throws vkprobe::Error naming the file `name` for a line
// that would not read back as itself (one with a line break or a NUL byte) and for a set
// larger than kMaxParamFileBytes, so that whatever is saved can be opened again.
std::string ParamFileText(const std::vector<std::string>& lines, const std::string& name);

// Writes ParamFileText(lines) to `path` through the atomic writer, with the old file's
// permissions; throws vkprobe::Error naming the file and the reason when it cannot be
// written, the old file then kept as it was.
void WriteParamFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace vkprobe::request
