// Answers as bytes from a server: interim and final status lines, header blocks and every
// body framing, handed over in pieces whose size the input's first byte picks, so that lines
// and chunks split anywhere.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "error.h"
#include "http/answer_reader.h"

namespace {

class PieceSource : public vkprobe::http::ByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  // The harness's own comparisons, one round per piece, would otherwise cost most of the time
  // and only guide the fuzzer through this class.
  __attribute__((no_sanitize("coverage"))) std::size_t Read(char* buffer,
                                                            std::size_t capacity) override {
    std::size_t count = std::min(std::min(capacity, piece_), bytes_.size());
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] == 0 ? SIZE_MAX : data[0];
  PieceSource source(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), piece);
  vkprobe::http::AnswerReader reader(source);
  try {
    // A kept connection carries answer after answer, each of them perhaps after interim
    // blocks that share its header budget, as the client reads them.
    while (!reader.Ended()) {
      vkprobe::http::HeaderBudget budget;
      vkprobe::http::AnswerHead head;
      do {
        head = reader.ReadHead(budget);
      } while (head.status == 100);
      reader.ReadBody(head);
    }
  } catch (const vkprobe::Error&) {
    // Every failure of a broken answer is a message for the user; only crashes count here.
  }
  return 0;
}
