// The one exception type of the program: every failure carries its German message (UTF-8).
#pragma once

#include <stdexcept>
#include <string>

namespace turing {

class TuringError : public std::runtime_error {
 public:
  explicit TuringError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace turing
