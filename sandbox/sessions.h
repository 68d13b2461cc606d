// The live sessions the login page has handed out; shared by the server's threads.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace vkprobe::sandbox {

class Sessions {
 public:
  // A fresh random session id of `length` lower-case hex characters, now live.
  std::string Open(size_t length);
  bool IsLive(const std::string& session_id) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> live_;
};

}  // namespace vkprobe::sandbox
