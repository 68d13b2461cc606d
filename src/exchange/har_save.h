// A journal saved as a HAR file on a thread of its own, so that the windows keep answering
// while a long journal is written. The thread gets copies of the hops, a few at a time, so the
// save costs a few bodies' worth of memory, and a call made meanwhile cannot take a hop from
// under it. A hop that leaves the journal before it was copied ends the save with an error.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "http/har.h"
#include "http/journal.h"

namespace vkprobe::exchange {

class HarSave : public QObject {
 public:
  // Starts writing the hops now in `journal`, which outlives the save, to `path`. On this
  // thread, `progress` hears of each hop written, and `done` once the file is whole (an empty
  // message) or the save failed (its message).
  HarSave(const std::string& path, const http::Journal& journal,
          const std::optional<http::HarMask>& mask,
          std::function<void(std::size_t written, std::size_t hops)> progress,
          std::function<void(const std::string& error)> done);
  // Stops a save under way, leaving the old file as it was.
  ~HarSave() override;

 private:
  // What the writing thread is handed next: a hop's copy, or the end (with an error when the
  // save is to stop).
  struct Next {
    std::optional<http::Hop> hop;
    std::string error;
  };

  void Write(const std::string& path, http::HarPieces pieces);
  // Hands the thread the next hop's copy, or the end once none is left.
  void HandOver();
  void Push(Next next);
  Next Pop();

  const http::Journal& journal_;
  const std::uint64_t first_serial_;
  const std::size_t hops_;
  std::size_t handed_ = 0;
  std::function<void(std::size_t, std::size_t)> progress_;
  std::function<void(const std::string&)> done_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Next> queue_;
  std::thread thread_;
};

}  // namespace vkprobe::exchange
