// Reading an HTTP answer from a byte stream: the status line, the header block (continuation
// lines joined) and the body by its framing (chunked, Content-Length, or up to the end of the
// stream). No decompression, no character conversion. Every limit is a named constant; a
// broken or oversized answer raises vkprobe::Error with the text the user sees.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/byte_source.h"

namespace vkprobe::http {

// Bytes of a line before its line feed, a carriage return included.
inline constexpr std::size_t kMaxLineLength = 16384;
inline constexpr std::size_t kMaxHeaderLines = 1000;
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{256} * 1024;
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} * 1024 * 1024;
inline constexpr char kHeaderTooLarge[] = "Max header size exceeded.";

// What one answer may still spend on header lines; its interim blocks and its final block
// share it.
struct HeaderBudget {
  std::size_t lines = kMaxHeaderLines;
  std::size_t bytes = kMaxHeaderBytes;
};

// Whether an answer of `status` carries a body: 1xx, 204 and 304 never do, whatever their
// headers say.
bool HasBody(int status);

struct Header {
  std::string name;
  std::string value;
};

// The value of the first of `headers` called `name` (ignoring case); "" when there is none.
std::string_view HeaderValue(const std::vector<Header>& headers, std::string_view name);

// One block of an answer as it came: an interim "100" block or the final one.
struct AnswerHead {
  std::string status_line;      // as received, without its line end
  int status = -1;              // the second word as a decimal number; -1 when it is none
  std::string reason;           // the status line's text after the code; "" when it has none
  std::vector<Header> headers;  // in the order received, continuation lines joined
  std::string version{};        // the status line's first word, such as "HTTP/1.1"

  // The HeaderValue of its headers.
  std::string_view Value(std::string_view name) const { return HeaderValue(headers, name); }
};

class AnswerReader {
 public:
  explicit AnswerReader(ByteSource& source);

  // The status line and its header block, after up to 4 empty lines. The end of the stream
  // before the status line's line feed fails with "Connection Closed Gracefully."; inside the
  // header block it just ends the block. Every header line, and the status line of an interim
  // "100" answer, is charged to `budget`; running out fails with kHeaderTooLarge.
  AnswerHead ReadHead(HeaderBudget& budget);
  // The body as `head` frames it; none when its status has none.
  std::string ReadBody(const AnswerHead& head);

  // The source has reported the end of the stream.
  bool Ended() const { return ended_; }
  // Bytes have arrived beyond what was read.
  bool HasUnread() const { return begin_ != end_; }
  // Forgets everything buffered, for a new stream from the same source.
  void Reset();
  // Bytes taken off the stream so far, line ends included; it only counts up.
  std::uint64_t Consumed() const { return consumed_; }
  // When bytes last came off the source, and when they first did since ForgetReadTimes; empty
  // before.
  std::optional<std::chrono::steady_clock::time_point> FirstRead() const { return first_read_; }
  std::optional<std::chrono::steady_clock::time_point> LastRead() const { return last_read_; }
  void ForgetReadTimes() { first_read_ = last_read_ = std::nullopt; }

 private:
  // The next line without its line end; false at the end of the stream. A last line without
  // a line feed counts as a line; `*whole` says whether the line feed came.
  bool ReadLine(std::string& line, bool* whole = nullptr);
  static void Charge(HeaderBudget& budget, std::string_view line);
  void ReadLineOrFail(std::string& line);
  // Appends up to `count` bytes to `out`; fewer only at the end of the stream.
  void ReadBytes(std::string& out, std::size_t count);
  void ReadToEnd(std::string& out);
  std::string ReadChunked();
  // More bytes after the buffered ones; false at the end of the stream.
  bool Fill();

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  std::uint64_t consumed_ = 0;
  std::optional<std::chrono::steady_clock::time_point> first_read_;
  std::optional<std::chrono::steady_clock::time_point> last_read_;
};

}  // namespace vkprobe::http
