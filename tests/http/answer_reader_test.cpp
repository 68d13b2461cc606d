// The answer reader over bytes from memory, handed over whole, in threes and one by one: what
// it makes of each status line, header block and body framing, and where it stops.
#include "http/answer_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "error.h"
#include "piece_source.h"

namespace vkprobe::http {
namespace {

using namespace std::string_literals;

// Holds one outcome flat, so that it compares field by field. A failure in the body leaves the
// status and headers filled beside the error, since ReadAnswer sets them first.
struct Read {
  std::string status_line;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string error;  // empty when the answer was read whole
};

// The final answer of `bytes`, after its interim ones, as the client reads it.
Read ReadAnswer(std::string_view bytes, std::size_t piece) {
  test::PieceSource source(bytes, piece);
  AnswerReader reader(source);
  Read read;
  try {
    // One budget lives outside the loop and goes to each ReadHead, so interim and final heads draw
    // on the same lines. Made inside the loop, it would start afresh for the final head, and the
    // case with 500 interim headers would no longer fail.
    HeaderBudget budget;
    AnswerHead head;
    do {
      // Each round replaces the whole head, so headers of an interim answer do not reach the
      // result: the table does not expect X-I back.
      head = reader.ReadHead(budget);
    } while (head.status == 100);
    read.status_line = head.status_line;
    read.status = head.status;
    for (const Header& header : head.headers) read.headers.emplace_back(header.name, header.value);
    read.body = reader.ReadBody(head);
  } catch (const Error& error) {
    // Only the message is kept, so the cases pin down its exact text. An exception of another type
    // is not caught here and fails the test.
    read.error = error.what();
  }
  return read;
}

// Leaves the status at 0 and the rest empty; these are placeholders, since only the message is
// compared when an error is expected.
Read Failure(std::string error) {
  Read read;
  read.error = std::move(error);
  return read;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  Read read;
};

// Ends each line with CR LF but adds no empty line, so a caller that wants the header block closed
// appends its own.
std::string Lines(std::size_t count, const std::string& line) {
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) lines += line + "\r\n";
  return lines;
}

TEST(AnswerReaderTest, ReadsEachPartAsTheTableSays) {
  // Serves as input and as the expected status line. After five empty lines it is expected as a
  // header name instead, with an empty value because it has no colon.
  const std::string ok = "HTTP/1.1 200 OK";
  // In the length cases the limit counts the CR: "X: " is 3 bytes, and 16380 letters and the CR
  // bring the line to 16384; one letter more makes 16385 and fails. In the budget cases 1 interim
  // status line + 499 + 500 headers make 1000, while 1 + 500 + 500 make 1001. The length
  // 2147483648 is 2^31, one above the largest signed 32-bit number, so the body runs until the
  // close.
  const ReaderCase cases[] = {
      {"a value loses its spaces, not its tabs; a CR only goes before the line feed",
       "HTTP/1.1 200 OK\r\nX-A:  v \t \r\nX-B:a\rb\r\nno colon\r\nContent-Length: 2\r\n\r\nok",
       {ok,
        200,
        {{"X-A", "v \t"}, {"X-B", "a\rb"}, {"no colon", ""}, {"Content-Length", "2"}},
        "ok",
        ""}},
      {"a continuation loses its fold and joins with one space",
       "HTTP/1.1 200 OK\r\nX-A: 1\r\n\t 2 \r\n 3\r\nContent-Length: 0\r\n\r\n",
       {ok, 200, {{"X-A", "1 2 3"}, {"Content-Length", "0"}}, "", ""}},
      {"a line feed alone ends a line",
       "HTTP/1.1 200 OK\nContent-Length: 2\n\nok",
       {ok, 200, {{"Content-Length", "2"}}, "ok", ""}},
      {"four empty lines before the status line are skipped",
       "\r\n\n\r\n\r\n" + ok + "\r\nContent-Length: 2\r\n\r\nok",
       {ok, 200, {{"Content-Length", "2"}}, "ok", ""}},
      {"a fifth is the status line",
       "\r\n\n\r\n\r\n\r\n" + ok + "\r\n\r\n",
       {"", -1, {{ok, ""}}, "", ""}},
      {"a second word that is no number is status -1",
       "HTTP/1.1 2OO OK\r\n\r\nrest",
       {"HTTP/1.1 2OO OK", -1, {}, "rest", ""}},
      {"an interim answer, then the final one",
       "HTTP/1.1 100 Continue\r\nX-I: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
       {ok, 200, {{"Content-Length", "1"}}, "x", ""}},
      {"chunks run together, the line after the last one read",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\na "
       "\r\n0123456789\r\n0\r\n\r\n",
       {ok, 200, {{"Transfer-Encoding", "chunked"}}, "abc0123456789", ""}},
      {"a chunk extension makes the size no number: 0",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n",
       {ok, 200, {{"Transfer-Encoding", "chunked"}}, "", ""}},
      {"chunked compares with case",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc",
       {ok, 200, {{"Transfer-Encoding", "Chunked"}}, "3\r\nabc", ""}},
      {"a body cut short by the close is what came",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf",
       {ok, 200, {{"Content-Length", "10"}}, "half", ""}},
      {"a length that fits no 32-bit number counts as none",
       "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nall of it",
       {ok, 200, {{"Content-Length", "2147483648"}}, "all of it", ""}},
      {"a negative length counts as none",
       "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nall",
       {ok, 200, {{"Content-Length", "-1"}}, "all", ""}},
      {"204 and 304 have no body",
       "HTTP/1.1 304 Not Modified\r\nContent-Length: 3\r\n\r\nabc",
       {"HTTP/1.1 304 Not Modified", 304, {{"Content-Length", "3"}}, "", ""}},
      {"the close inside the header block ends it",
       "HTTP/1.1 200 OK\r\nX-A: 1",
       {ok, 200, {{"X-A", "1"}}, "", ""}},
      {"the close before the status line's line feed", "HTTP/1.1 200 OK",
       Failure("Connection Closed Gracefully.")},
      {"the close inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc",
       Failure("Connection Closed Gracefully.")},
      {"a line of 16384 bytes before its line feed",
       ok + "\r\nX: " + std::string(16384 - 4, 'a') + "\r\nContent-Length: 0\r\n\r\n",
       {ok, 200, {{"X", std::string(16384 - 4, 'a')}, {"Content-Length", "0"}}, "", ""}},
      {"a line of 16385", ok + "\r\nX: " + std::string(16385 - 4, 'a') + "\r\n\r\n",
       Failure("Max line length exceeded.")},
      // The interim status line costs one line of the budget the final block then spends.
      {"interim and final blocks share 1000 lines",
       "HTTP/1.1 100 Continue\r\n" + Lines(499, "X: 1") + "\r\n" + ok + "\r\n" +
           Lines(500, "X: 1") + "\r\n",
       {ok, 200, std::vector<std::pair<std::string, std::string>>(500, {"X", "1"}), "", ""}},
      {"and no line more",
       "HTTP/1.1 100 Continue\r\n" + Lines(500, "X: 1") + "\r\n" + ok + "\r\n" +
           Lines(500, "X: 1") + "\r\n",
       Failure("Max header size exceeded.")},
  };
  for (const ReaderCase& c : cases) {
    // Pieces of 3 and 1 cut through line ends, chunk sizes and bodies, and must give the same
    // result as the bytes handed over whole.
    for (const std::size_t piece : {SIZE_MAX, std::size_t{3}, std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const Read read = ReadAnswer(c.bytes, piece);
      EXPECT_EQ(read.error, c.read.error);
      // After an expected failure the other fields may be partly filled, as with the close inside
      // a chunk, where the head was already read.
      if (!c.read.error.empty()) continue;
      EXPECT_EQ(read.status_line, c.read.status_line);
      EXPECT_EQ(read.status, c.read.status);
      EXPECT_EQ(read.headers, c.read.headers);
      EXPECT_EQ(read.body, c.read.body);
    }
  }
}

TEST(AnswerReaderTest, ABodyOf64MiBByEveryFramingAndNotAByteMore) {
  const std::string head = "HTTP/1.1 200 OK\r\n";
  for (const std::size_t size : {kMaxBodyBytes, kMaxBodyBytes + 1}) {
    const std::string body(size, 'b');
    char hex[32];
    // The first chunk carries one byte, so the second has size - 1: at 64 MiB that is 3ffffff in
    // hex, and with one byte over it is 4000000, just the limit on its own.
    std::snprintf(hex, sizeof hex, "%zx", size - 1);
    const struct {
      const char* framing;
      std::string bytes;
    } framings[] = {
        {"by Content-Length", head + "Content-Length: " + std::to_string(size) + "\r\n\r\n" + body},
        // One byte, then the rest, so that the sum passes the limit and no chunk alone does.
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n1\r\nb\r\n" + hex + "\r\n" +
                        body.substr(1) + "\r\n0\r\n\r\n"},
        {"until the close", head + "\r\n" + body},
    };
    for (const auto& f : framings) {
      SCOPED_TRACE(std::string(f.framing) + ", " + std::to_string(size) + " bytes");
      const Read read = ReadAnswer(f.bytes, SIZE_MAX);
      if (size == kMaxBodyBytes) {
        EXPECT_EQ(read.error, "");
        // Compared inside EXPECT_TRUE, so that a mismatch prints the size read and not two bodies
        // of 64 MiB.
        EXPECT_TRUE(read.body == body) << read.body.size() << " bytes";
      } else {
        EXPECT_EQ(read.error, "Answer too large.");
      }
    }
  }
}

}  // namespace
}  // namespace vkprobe::http
