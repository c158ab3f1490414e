// The display on Windows: the desktop, always there.
#include "app/display.h"

namespace app {

bool DisplayNamed() { return true; }

QByteArray DisplayName() { return "Desktop"; }

}  // namespace app
