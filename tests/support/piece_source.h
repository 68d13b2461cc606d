// Answer bytes from memory, handed out in pieces of at most a given size, so that lines and
// chunks split anywhere: the byte source of the answer reader's unit tests and fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "http/byte_source.h"

// The fuzz target's own comparisons, one round per piece, would otherwise cost most of its time
// and only guide the fuzzer through this class.
#if defined(__clang__)
#define VKPROBE_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VKPROBE_NO_COVERAGE
#endif

namespace vkprobe::test {

class PieceSource : public http::ByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  VKPROBE_NO_COVERAGE std::size_t Read(char* buffer, std::size_t capacity) override {
    std::size_t count = std::min(std::min(capacity, piece_), bytes_.size());
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

}  // namespace vkprobe::test
