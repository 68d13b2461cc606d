// The client's in-memory journal: one Hop per request put on the wire (redirect hops
// included), grouped by the call (one GetPage or PostForm) it belongs to, with every field a
// view needs filled in by the client as it goes. Views read these fields and never re-parse
// the bytes. Bounded in hops and in body bytes; memory only, gone with the client.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/answer_reader.h"  // AnswerHead, Header, kMaxBodyBytes

namespace vkprobe::http {

// The sizes a HAR log gave for a hop read back from it. They stand for the bytes on the wire,
// which a masked log's texts are shorter than, so the log is written again as it was read.
struct LoggedSizes {
  std::int64_t request_head = -1;  // -1: the log did not know
  std::int64_t request_body = -1;
  std::int64_t content = -1;  // of the body kept
};

// One request put on the wire and its answer.
struct Hop {
  std::uint64_t serial = 0;  // 1 for the client's first hop, counting up for the whole run
  std::uint64_t call = 0;    // the serial of the call (GetPage / PostForm) it belongs to
  std::string method;        // "GET" or "POST"
  std::string url;           // the hop's absolute URL
  std::string target;        // the request line's target, as sent
  std::string version;       // the request line's version: "HTTP/1.0" or "HTTP/1.1"
  // The exact bytes to send: request line, header block, body. Recorded before connecting,
  // so a hop that fails to connect still shows what it was about to send.
  std::string request;
  std::size_t head_size = 0;  // bytes of `request` up to and including CR LF CR LF
  // The header lines of `request`, in order: the name before the first ":", the value after it
  // without the spaces that lead it. The client's own lines are written "Name: value".
  std::vector<Header> request_headers;
  std::vector<std::string> form_lines;  // a form post's lines as sent (encoded); else empty
  std::vector<AnswerHead> blocks;       // every answer block as read, interim ones first
  std::string body;                     // the final answer's body, at most kMaxKeptBody
  std::uint64_t body_size = 0;          // the whole body's length, also when `body` is cut
  // The journal let go of the body to stay within kBodyBudget; `body` is empty since.
  bool body_dropped = false;
  // Bytes of the answer blocks' heads as they came off the wire, the final empty line included.
  std::uint64_t answer_head_size = 0;
  std::chrono::system_clock::time_point started;
  // Offsets from `started`; empty when the hop never got there. `connected` is empty also
  // when the hop went out on a connection kept from before.
  std::optional<std::chrono::microseconds> connected;   // TCP connection set up
  std::optional<std::chrono::microseconds> sent;        // the last request byte written
  std::optional<std::chrono::microseconds> first_byte;  // the first answer byte read
  std::optional<std::chrono::microseconds> last_byte;   // the last answer byte read
  std::chrono::microseconds duration{0};                // start to end, failed hops included
  std::uint64_t bytes_sent = 0;
  std::uint64_t bytes_received = 0;  // status lines, headers and body as they came off the wire
  std::string error;                 // the message the hop failed with; empty when it did not
  // Where a hop read back from a file came from, as the window names it ("file.har"); empty
  // for a hop put on the wire in this run. Such a hop is there to be read, never sent again.
  std::string origin;
  std::optional<LoggedSizes> logged_sizes;  // for a hop read back from a HAR log
  // The client took the answer as a redirect (a 3xx but 304, or any answer with a Location)
  // and went on to its target; not at the call's redirect limit or for a target refused.
  bool followed_as_redirect = false;

  // The body was longer than what is kept.
  bool BodyCut() const { return body.size() < body_size; }

  // The last block received, or null when none came.
  const AnswerHead* Final() const { return blocks.empty() ? nullptr : &blocks.back(); }
};

class Journal {
 public:
  static constexpr std::size_t kMaxHops = 200;
  // As much as the client reads of one answer: every body it read is kept whole.
  static constexpr std::size_t kMaxKeptBody = kMaxBodyBytes;
  // All kept bodies together; past it the oldest bodies are dropped first, their hops kept.
  static constexpr std::size_t kBodyBudget = std::size_t{256} << 20;
  static_assert(kMaxKeptBody <= kBodyBudget, "the newest body must fit");

  // Oldest first; at most kMaxHops, the oldest dropped first.
  const std::deque<Hop>& Hops() const { return hops_; }
  // Forgets every hop kept so far; serials go on counting.
  void Clear();

  // Called after every hop has ended, successfully or not.
  void OnHopEnded(std::function<void(const Hop&)> listener);

  // Called after what the journal keeps changed: a hop ended or was read back, or it was cleared.
  void OnChange(std::function<void()> listener);

  // The serial the next call begun will get.
  std::uint64_t NextCall() const { return next_call_; }

  // For the client: a new call's serial; a new hop of it (serial and start time filled in);
  // once the hop is over, the same hop handed back.
  std::uint64_t BeginCall() { return next_call_++; }
  Hop Begin(std::uint64_t call, std::string method, std::string url);
  void End(Hop hop);

  // Adds hops read back from a file, oldest first, as ended hops of new calls: serials and
  // calls are the journal's own, the hops of one call in `hops` (the same `call`) staying
  // together; each is marked with `origin`.
  void Import(std::vector<Hop> hops, const std::string& origin);

  // Appends to `hop.body`, keeping at most kMaxKeptBody bytes; `hop.body_size` counts them all.
  static void KeepBody(Hop& hop, std::string_view data);

 private:
  // Drops the oldest bodies until the kept ones fit kBodyBudget.
  void KeepWithinBudget();

  std::deque<Hop> hops_;
  std::size_t body_bytes_ = 0;  // of the bodies in `hops_`
  std::uint64_t next_serial_ = 1;
  std::uint64_t next_call_ = 1;
  std::function<void(const Hop&)> listener_;
  std::function<void()> change_listener_;
};

}  // namespace vkprobe::http
