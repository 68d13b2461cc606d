// Answers as bytes from a server: interim and final status lines, header blocks and every
// body framing, handed over in pieces whose size the input's first byte picks, so that lines
// and chunks split anywhere.
#include <cstdint>
#include <string_view>

#include "error.h"
#include "http/answer_reader.h"
#include "piece_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] == 0 ? SIZE_MAX : data[0];
  vkprobe::test::PieceSource source(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), piece);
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
