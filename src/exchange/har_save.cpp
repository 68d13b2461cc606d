#include "exchange/har_save.h"

#include <utility>
#include <vector>

#include "error.h"
#include "http/har_file.h"

namespace vkprobe::exchange {

namespace {

// Hops handed to the thread ahead of what it has written, so that it never waits long.
constexpr std::size_t kAhead = 4;

}  // namespace

HarSave::HarSave(const std::string& path, const http::Journal& journal,
                 const std::optional<http::HarMask>& mask,
                 std::function<void(std::size_t, std::size_t)> progress,
                 std::function<void(const std::string&)> done)
    : journal_(journal),
      first_serial_(journal.Hops().empty() ? 0 : journal.Hops().front().serial),
      hops_(journal.Hops().size()),
      progress_(std::move(progress)),
      done_(std::move(done)) {
  // The session's values come from every hop now kept, before any is written.
  std::vector<const http::Hop*> hops;
  hops.reserve(hops_);
  for (const http::Hop& hop : journal.Hops()) hops.push_back(&hop);
  http::HarPieces pieces(hops, mask);
  for (std::size_t i = 0; i < kAhead; ++i) HandOver();
  thread_ = std::thread(
      [this, path, pieces = std::move(pieces)]() mutable { Write(path, std::move(pieces)); });
}

HarSave::~HarSave() {
  {
    // Ahead of whatever waits in the queue.
    std::lock_guard lock(mutex_);
    queue_.push_front({std::nullopt, "stopped"});
  }
  ready_.notify_one();
  thread_.join();
}

void HarSave::HandOver() {
  if (handed_ > hops_) return;
  if (handed_ == hops_) {
    ++handed_;
    Push({});
    return;
  }
  // The journal drops its oldest hops first and numbers them one by one.
  const auto& kept = journal_.Hops();
  const std::uint64_t serial = first_serial_ + handed_;
  if (kept.empty() || kept.front().serial > serial) {
    handed_ = hops_ + 1;
    Push({std::nullopt, "calls made while it was written pushed hops out of the journal"});
    return;
  }
  Push({kept[serial - kept.front().serial], {}});
  ++handed_;
}

void HarSave::Push(Next next) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(next));
  }
  ready_.notify_one();
}

HarSave::Next HarSave::Pop() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !queue_.empty(); });
  Next next = std::move(queue_.front());
  queue_.pop_front();
  return next;
}

void HarSave::Write(const std::string& path, http::HarPieces pieces) {
  // Told to this object's thread, which drops what comes after the object has gone.
  const auto tell = [this](std::function<void()> what) {
    QMetaObject::invokeMethod(this, std::move(what), Qt::QueuedConnection);
  };
  std::string error;
  try {
    http::HarFileWriter writer(path, std::move(pieces));
    for (std::size_t written = 0;;) {
      Next next = Pop();
      if (!next.hop) {
        if (!next.error.empty())
          throw Error("cannot write the HAR file " + path + ": " + next.error);
        writer.Finish();
        break;
      }
      writer.Write(*next.hop);
      ++written;
      tell([this, written] {
        HandOver();
        progress_(written, hops_);
      });
    }
  } catch (const Error& failure) {
    error = std::string(failure.Message());
  }
  tell([this, error] { done_(error); });
}

}  // namespace vkprobe::exchange
