// Whether the program has a display to open, and which one the user named: on Linux a
// graphical session names it (X11 or Wayland); on Windows there always is one.
#pragma once

#include <QByteArray>

namespace app {

bool DisplayNamed();
// As the user named it, "(leer)" for an empty name.
QByteArray DisplayName();

}  // namespace app
