// Our controls' accessible interfaces, installed once per program: the grid's table and the
// form's top-level window role.
#pragma once

namespace widgets {

void InstallAccessibility();

}  // namespace widgets
