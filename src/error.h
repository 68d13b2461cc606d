// The program's one error type: an exception carrying the exact text the user sees.
#pragma once

#include <exception>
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

// The whole message of a caught exception: a vkprobe::Error's Message(), NUL bytes included;
// what() of any other.
inline std::string_view WholeMessage(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Error*>(&error)) return own->Message();
  return error.what();
}

// How an error's message is shown, in the error box and by vkprobe-call alike: with a full
// stop added when the message is not empty and its last byte is greater than "." (a letter or
// digit gets one; ".", ")" or a line break not).
inline std::string ShownErrorText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace vkprobe
