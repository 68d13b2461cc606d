#include "sessions.h"

#include <random>

#include "text/bytes.h"

namespace vkprobe::sandbox {

std::string Sessions::Open(size_t length) {
  std::random_device random;
  std::string id;
  for (size_t i = 0; i < length; ++i) id += text::HexDigit(random() % 16, text::HexCase::kLower);
  std::lock_guard lock(mutex_);
  live_.insert(id);
  return id;
}

bool Sessions::IsLive(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  return live_.contains(session_id);
}

}  // namespace vkprobe::sandbox
