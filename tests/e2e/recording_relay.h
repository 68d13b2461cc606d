// A recording TCP relay for end-to-end tests: listens on 127.0.0.1 on a free port, forwards
// every connection it accepts to a target port on 127.0.0.1, and records all bytes that pass,
// in both directions, so a test can read exactly what a server received and sent. Each
// connection runs on its own thread; the relay stops and joins them when it goes.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vkprobe::e2e {

class RecordingRelay {
 public:
  explicit RecordingRelay(int target_port);
  ~RecordingRelay();
  RecordingRelay(const RecordingRelay&) = delete;
  RecordingRelay& operator=(const RecordingRelay&) = delete;

  // "http://127.0.0.1:<port>"
  std::string Url() const;

  // Every byte toward the target, and every byte back from it, so far: one piece per
  // connection in the order the connections were accepted, the pieces separated by a line feed.
  std::string ToTarget() const;
  std::string FromTarget() const;

 private:
  struct Recording {
    std::string to_target;
    std::string from_target;
  };

  void AcceptLoop();
  void Forward(int client_fd, int index);
  // Appends `bytes` to connection `index`'s record of one direction.
  void Record(int index, bool to_target, const char* bytes, size_t size);
  std::string Joined(std::string Recording::*direction) const;

  const int target_port_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;

  mutable std::mutex mutex_;
  std::vector<Recording> recordings_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace vkprobe::e2e
