// Writing bytes to a file the user chose, safely: into a new file beside it, which takes the
// file's place only once every byte is written, so that a failed write leaves the old file as
// it was and never a part of the new one.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::exchange {

// Throws vkprobe::Error naming the file when it cannot be written.
void SaveBytes(const std::string& path, std::string_view bytes);

}  // namespace vkprobe::exchange
