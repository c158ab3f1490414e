// The display on Linux: named by DISPLAY or WAYLAND_DISPLAY, unless a Qt platform is chosen.
#include "app/display.h"

#include <QtGlobal>

namespace app {

bool DisplayNamed() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

QByteArray DisplayName() {
  const QByteArray name =
      qEnvironmentVariableIsSet("DISPLAY") ? qgetenv("DISPLAY") : qgetenv("WAYLAND_DISPLAY");
  return name.isEmpty() ? QByteArray("(leer)") : name;
}

}  // namespace app
