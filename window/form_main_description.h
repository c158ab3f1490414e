// The main window's form description: its settings and controls as data, apart from the code.
#pragma once

#include "widgets/form_description.h"

namespace uturing {

const widgets::FormDescription& FormMainDescription();

}  // namespace uturing
