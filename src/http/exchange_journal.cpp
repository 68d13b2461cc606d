/*
 * Keeps a bounded history of hops: Begin hands out a numbered record, KeepBody caps its body, and
 * End stores the finished record and tells the listener.
 */
#include "http/exchange_journal.h"

#include <utility>

namespace vkprobe::http {

void ExchangeJournal::OnHopEnded(std::function<void(const ExchangeRecord&)> listener) {
  listener_ = std::move(listener);
}

ExchangeRecord ExchangeJournal::Begin(std::string method, std::string url) {
  ExchangeRecord record;
  record.serial = next_serial_++;
  record.method = std::move(method);
  record.url = std::move(url);
  record.started = std::chrono::system_clock::now();
  return record;
}

void ExchangeJournal::End(ExchangeRecord record) {
  if (hops_.size() == kMaxHops) hops_.pop_front();
  hops_.push_back(std::move(record));
  // The reference points into the deque, so it lasts only until that record is dropped.
  if (listener_) listener_(hops_.back());
}

void ExchangeJournal::KeepBody(ExchangeRecord& record, std::string_view data) {
  const std::size_t room = kMaxKeptBody - record.body.size();
  if (data.size() > room) record.body_cut = true;
  record.body.append(data.substr(0, room));
}

}  // namespace vkprobe::http
