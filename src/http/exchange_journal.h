// The client's in-memory journal of its exchanges: one record per hop (every request put on
// the wire, redirect hops included), so that a user can see exactly what was sent and what
// came back. Bounded, memory only, never written anywhere; gone with the client.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace vkprobe::http {

struct ExchangeRecord {
  std::uint64_t serial = 0;  // 1 for the client's first hop, counting up for the whole run
  std::string method;        // "GET" or "POST"
  std::string url;           // the hop's absolute URL
  std::string request;       // the exact bytes sent: request line, header block, body
  std::string answer_head;   // status line and header lines as received, each ended by CR LF
  std::string body;          // the answer's body, at most kMaxKeptBody bytes of it
  bool body_cut = false;     // the body was longer than what is kept
  std::chrono::system_clock::time_point started;
  std::chrono::microseconds duration{0};
  std::uint64_t bytes_sent = 0;
  std::uint64_t bytes_received = 0;  // status line, headers and body as they came off the wire
  std::string error;                 // the message the hop failed with; empty when it did not
};

class ExchangeJournal {
 public:
  static constexpr std::size_t kMaxHops = 200;
  static constexpr std::size_t kMaxKeptBody = std::size_t{1} << 20;

  // Oldest first; at most kMaxHops, the oldest dropped first.
  const std::deque<ExchangeRecord>& Hops() const { return hops_; }

  // Called after every hop has ended, successfully or not.
  void OnHopEnded(std::function<void(const ExchangeRecord&)> listener);

  // For the client: a new record (serial and start time filled in), then, once the hop is
  // over, the same record handed back.
  ExchangeRecord Begin(std::string method, std::string url);
  void End(ExchangeRecord record);

  // Appends to `record.body`, keeping at most kMaxKeptBody bytes and marking the cut.
  static void KeepBody(ExchangeRecord& record, std::string_view data);

 private:
  std::deque<ExchangeRecord> hops_;
  std::uint64_t next_serial_ = 1;
  std::function<void(const ExchangeRecord&)> listener_;
};

}  // namespace vkprobe::http
