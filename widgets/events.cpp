// Running bound handlers, with failures sent to the error report.
#include "widgets/events.h"

#include <exception>

#include "widgets/application.h"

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
