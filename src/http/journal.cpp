/*
 * Numbers hops as they begin and stores them once they end, so a hop still running is not in the
 * list.
 */
#include "http/journal.h"

#include <utility>

namespace vkprobe::http {

void Journal::Clear() { hops_.clear(); }

void Journal::OnHopEnded(std::function<void(const Hop&)> listener) {
  listener_ = std::move(listener);
}

Hop Journal::Begin(std::uint64_t call, std::string method, std::string url) {
  Hop hop;
  hop.serial = next_serial_++;
  hop.call = call;
  hop.method = std::move(method);
  hop.url = std::move(url);
  hop.started = std::chrono::system_clock::now();
  return hop;
}

void Journal::End(Hop hop) {
  // Makes room first, so the list never exceeds kMaxHops.
  if (hops_.size() == kMaxHops) hops_.pop_front();
  hops_.push_back(std::move(hop));
  if (listener_) listener_(hops_.back());
}

void Journal::KeepBody(Hop& hop, std::string_view data) {
  hop.body_size += data.size();
  // `body_size` counts dropped bytes too, which is how BodyCut notices a cut.
  const std::size_t room = kMaxKeptBody - hop.body.size();
  hop.body.append(data.substr(0, room));
}

}  // namespace vkprobe::http
