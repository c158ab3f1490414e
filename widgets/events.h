// Event handlers as the form binds them: a handler takes the control that fired it.
#pragma once

#include <functional>

class QObject;

namespace widgets {

using TNotifyEvent = std::function<void(QObject* Sender)>;

// Runs a bound handler; a failure it raises goes to the application's error report, the one
// place that shows errors, so it never escapes into Qt's event dispatch.
void Fire(const TNotifyEvent& handler, QObject* sender);

}  // namespace widgets
