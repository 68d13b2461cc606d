// Where answer bytes come from: a connection, or a buffer in the fuzz target.
#pragma once

#include <cstddef>

namespace vkprobe::http {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `capacity` bytes into `buffer`; 0 at the end of the stream. Raises on a failure.
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

}  // namespace vkprobe::http
