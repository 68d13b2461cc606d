// The program's one error type: an exception carrying the exact text the user sees.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vkprobe {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message)
      : std::runtime_error(message), message_(std::make_shared<const std::string>(message)) {}
  explicit Error(const char* message) : Error(std::string(message)) {}

  // The whole message. what() ends at the first NUL byte, and a peer's status line may hold
  // one. Shared, so that copying the exception cannot throw.
  std::string_view Message() const { return *message_; }

 private:
  std::shared_ptr<const std::string> message_;
};

}  // namespace vkprobe
