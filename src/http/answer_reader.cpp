#include "http/answer_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "error.h"
#include "http/ascii.h"
#include "text/number.h"

namespace vkprobe::http {

namespace {

// Room for the longest allowed line with its line end, and for big reads of a body.
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
static_assert(kBufferSize > kMaxLineLength + 1);

constexpr char kClosedGracefully[] = "Connection Closed Gracefully.";
// Empty lines a server may send before the status line, as RFC 9112 allows.
constexpr std::size_t kMaxBlankLinesBeforeStatus = 4;
// Status codes have three digits; anything longer is no code.
constexpr std::uint64_t kMaxStatusCode = 999;
// A Content-Length beyond a 32-bit signed number counts as none.
constexpr std::uint64_t kMaxContentLength = INT_MAX;

[[noreturn]] void TooLarge() { throw Error("Answer too large."); }

// The version, then the code and the reason after it, from the status line's second word on.
void ReadStatus(AnswerHead& head) {
  const std::string_view line = head.status_line;
  std::size_t space = line.find(' ');
  head.version = line.substr(0, space);
  if (space == std::string_view::npos) return;
  std::string_view word = line.substr(space + 1);
  const std::size_t word_end = word.find(' ');
  std::string_view digits = word.substr(0, word_end);
  std::uint64_t code = 0;
  if (text::ReadDecimal(digits, code, kMaxStatusCode) != text::NumberRead::kOk || !digits.empty()) {
    return;
  }
  head.status = static_cast<int>(code);
  if (word_end != std::string_view::npos) head.reason = word.substr(word_end + 1);
}

// A decimal number that fits 32 bits, sign allowed; nothing otherwise.
std::optional<long long> ContentLength(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const std::uint64_t max = negative ? kMaxContentLength + 1 : kMaxContentLength;
  if (text::ReadDecimal(text, value, max) != text::NumberRead::kOk || !text.empty()) {
    return std::nullopt;
  }
  return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

// The hexadecimal number before the first space; 0 when that is no number (a chunk
// extension makes it none).
std::size_t ChunkSize(std::string_view line) {
  line = line.substr(0, line.find(' '));
  std::uint64_t size = 0;
  switch (text::ReadHex(line, size, kMaxBodyBytes)) {
    case text::NumberRead::kOk:
      return line.empty() ? static_cast<std::size_t>(size) : 0;
    case text::NumberRead::kTooLarge:
      if (line.empty()) TooLarge();
      return 0;
    case text::NumberRead::kNoDigits:
      break;
  }
  return 0;
}

}  // namespace

std::string_view HeaderValue(const std::vector<Header>& headers, std::string_view name) {
  for (const Header& header : headers) {
    if (EqualsIgnoreCase(header.name, name)) return header.value;
  }
  return {};
}

AnswerReader::AnswerReader(ByteSource& source)
    : source_(source), buffer_(std::make_unique<char[]>(kBufferSize)) {}

void AnswerReader::Reset() {
  begin_ = end_ = 0;
  ended_ = false;
}

bool AnswerReader::Fill() {
  if (ended_) return false;
  if (begin_ == end_) {
    begin_ = end_ = 0;
  } else if (kBufferSize - end_ < kBufferSize / 2) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t got = source_.Read(buffer_.get() + end_, kBufferSize - end_);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  end_ += got;
  last_read_ = std::chrono::steady_clock::now();
  if (!first_read_) first_read_ = last_read_;
  return true;
}

bool AnswerReader::ReadLine(std::string& line, bool* whole) {
  std::size_t searched = 0;
  for (;;) {
    const char* start = buffer_.get() + begin_;
    std::size_t pending = end_ - begin_;
    const void* feed = std::memchr(start + searched, '\n', pending - searched);
    std::size_t length =
        feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : pending;
    if (length > kMaxLineLength) throw Error("Max line length exceeded.");
    if (whole) *whole = feed != nullptr;
    if (feed) {
      line.assign(start, length);
      begin_ += length + 1;
      consumed_ += length + 1;
      break;
    }
    searched = pending;
    if (!Fill()) {
      if (pending == 0) return false;
      line.assign(buffer_.get() + begin_, pending);
      begin_ = end_;
      consumed_ += pending;
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void AnswerReader::Charge(HeaderBudget& budget, std::string_view line) {
  if (budget.lines == 0 || line.size() > budget.bytes) throw Error(kHeaderTooLarge);
  --budget.lines;
  budget.bytes -= line.size();
}

void AnswerReader::ReadLineOrFail(std::string& line) {
  if (!ReadLine(line)) throw Error(kClosedGracefully);
}

AnswerHead AnswerReader::ReadHead(HeaderBudget& budget) {
  AnswerHead head;
  bool whole = false;
  std::size_t blank_lines = 0;
  do {
    // A status line that the close cut short may be any status at all.
    if (!ReadLine(head.status_line, &whole) || !whole) throw Error(kClosedGracefully);
  } while (head.status_line.empty() && blank_lines++ < kMaxBlankLinesBeforeStatus);
  ReadStatus(head);
  // An interim answer's status line costs the answer a line like any header, so that a peer
  // cannot send interim answers for ever.
  if (head.status == 100) Charge(budget, head.status_line);
  std::string line;
  while (ReadLine(line)) {
    if (line.empty()) break;
    Charge(budget, line);
    if (line[0] == ' ' || line[0] == '\t') {
      if (!head.headers.empty()) {
        head.headers.back().value += ' ';
        // The fold's own spaces and tabs go; the rest is trimmed as any value is.
        const std::size_t text = std::min(line.find_first_not_of(" \t"), line.size());
        head.headers.back().value += TrimSpaces(std::string_view(line).substr(text));
      }
      continue;
    }
    std::string_view text = line;
    std::size_t colon = text.find(':');
    std::string_view value = colon == text.npos ? std::string_view() : text.substr(colon + 1);
    head.headers.push_back({std::string(text.substr(0, colon)), std::string(TrimSpaces(value))});
  }
  return head;
}

void AnswerReader::ReadBytes(std::string& out, std::size_t count) {
  while (count > 0 && (begin_ != end_ || Fill())) {
    std::size_t take = std::min(count, end_ - begin_);
    out.append(buffer_.get() + begin_, take);
    begin_ += take;
    consumed_ += take;
    count -= take;
  }
}

void AnswerReader::ReadToEnd(std::string& out) {
  while (begin_ != end_ || Fill()) {
    if (out.size() + (end_ - begin_) > kMaxBodyBytes) TooLarge();
    out.append(buffer_.get() + begin_, end_ - begin_);
    consumed_ += end_ - begin_;
    begin_ = end_;
  }
}

std::string AnswerReader::ReadChunked() {
  std::string body;
  std::string line;
  for (;;) {
    ReadLineOrFail(line);
    std::size_t size = ChunkSize(line);
    if (size == 0) break;
    if (body.size() + size > kMaxBodyBytes) TooLarge();
    std::size_t before = body.size();
    ReadBytes(body, size);
    if (body.size() - before < size) throw Error(kClosedGracefully);
    ReadLineOrFail(line);
  }
  ReadLineOrFail(line);
  return body;
}

bool HasBody(int status) {
  return !(status >= 100 && status <= 199) && status != 204 && status != 304;
}

std::string AnswerReader::ReadBody(const AnswerHead& head) {
  if (!HasBody(head.status)) return {};
  if (head.Value("Transfer-Encoding").find("chunked") != std::string_view::npos) {
    return ReadChunked();
  }
  std::string body;
  std::optional<long long> length = ContentLength(head.Value("Content-Length"));
  if (!length || *length < 0) {
    ReadToEnd(body);
  } else if (*length > 0) {
    if (static_cast<std::size_t>(*length) > kMaxBodyBytes) TooLarge();
    body.reserve(static_cast<std::size_t>(*length));
    ReadBytes(body, static_cast<std::size_t>(*length));
  }
  return body;
}

}  // namespace vkprobe::http
