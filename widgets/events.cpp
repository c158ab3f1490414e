// Running bound handlers, with failures sent to the error report.
#include "events.h"

#include <exception>

#include "application.h"

namespace widgets {

void Fire(const TNotifyEvent& handler, QObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    if (Application != nullptr) Application->HandleException(error);
  }
}

}  // namespace widgets
