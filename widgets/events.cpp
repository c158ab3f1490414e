// Running bound handlers, with failures sent to the error report.
#include "widgets/events.h"

#include <cstdio>
#include <exception>
#include <string>

#include "core/turing_error.h"
#include "widgets/application.h"

namespace widgets {

void Fire(const TNotifyEvent& handler, QObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    if (Application != nullptr) {
      Application->HandleException(error);
      return;
    }
    // No application object to show it (a benchmark, a test without one): the error still
    // reaches the user, on standard error.
    const std::string message = turing::MessageOf(error);
    std::fprintf(stderr, "Turing-Maschine: %s\n", message.c_str());
  }
}

}  // namespace widgets
