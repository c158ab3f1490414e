// On Windows the frame follows from the window's style, which Qt knows once the window exists.
#include "widgets/frame_extents.h"

namespace widgets {

std::optional<QMargins> AskFrameExtents(QWidget* /*window*/, std::chrono::milliseconds /*wait*/) {
  return std::nullopt;
}

}  // namespace widgets
