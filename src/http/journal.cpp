#include "http/journal.h"

#include <utility>

namespace vkprobe::http {

void Journal::Clear() {
  hops_.clear();
  body_bytes_ = 0;
  if (change_listener_) change_listener_();
}

void Journal::OnHopEnded(std::function<void(const Hop&)> listener) {
  listener_ = std::move(listener);
}

void Journal::OnChange(std::function<void()> listener) { change_listener_ = std::move(listener); }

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
  if (hops_.size() == kMaxHops) {
    body_bytes_ -= hops_.front().body.size();
    hops_.pop_front();
  }
  body_bytes_ += hop.body.size();
  hops_.push_back(std::move(hop));
  KeepWithinBudget();
  if (listener_) listener_(hops_.back());
  if (change_listener_) change_listener_();
}

void Journal::Import(std::vector<Hop> hops, const std::string& origin) {
  std::uint64_t from_call = 0;
  std::uint64_t call = 0;
  for (Hop& hop : hops) {
    if (call == 0 || hop.call != from_call) {
      from_call = hop.call;
      call = BeginCall();
    }
    hop.serial = next_serial_++;
    hop.call = call;
    hop.origin = origin;
    End(std::move(hop));
  }
}

void Journal::KeepWithinBudget() {
  // The newest body alone fits, being at most kMaxKeptBody.
  for (Hop& hop : hops_) {
    if (body_bytes_ <= kBodyBudget) return;
    if (hop.body.empty()) continue;
    body_bytes_ -= hop.body.size();
    std::string().swap(hop.body);
    hop.body_dropped = true;
  }
}

void Journal::KeepBody(Hop& hop, std::string_view data) {
  hop.body_size += data.size();
  // `body_size` counts dropped bytes too, which is how BodyCut notices a cut.
  const std::size_t room = kMaxKeptBody - hop.body.size();
  hop.body.append(data.substr(0, room));
}

}  // namespace vkprobe::http
