// The one exception type of the program: every failure carries its German message (UTF-8),
// whole, whatever bytes it holds.
#pragma once

#include <stdexcept>
#include <string>

namespace turing {

class TuringError : public std::runtime_error {
 public:
  explicit TuringError(const std::string& message)
      : std::runtime_error(message), message_(message) {}

  // The full message; what() stops at the first NUL, this does not.
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The whole message of any error: ours with every byte, any other as what() gives it.
inline std::string MessageOf(const std::exception& error) {
  const auto* own = dynamic_cast<const TuringError*>(&error);
  return own != nullptr ? own->message() : std::string(error.what());
}

}  // namespace turing
