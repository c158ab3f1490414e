// Our controls' accessible interfaces, installed once per program: the grid's table, the read-out
// panels, the announcer, the track bar, the edit boxes (the grid's cell editor among them) and
// the form's top-level window role.
#pragma once

namespace widgets {

void InstallAccessibility();

}  // namespace widgets
