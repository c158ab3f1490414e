// The frame a window manager will draw around a top-level window, asked before the window is
// first shown, so that the window can be placed by its frame from its first frame on.
#pragma once

#include <QMargins>
#include <chrono>
#include <optional>

class QWidget;

namespace widgets {

// The frame around `window` (created, not yet shown) as its window manager says it will be,
// waiting up to `wait` for the answer; nothing where the platform, or its window manager,
// cannot say beforehand (X11 window managers without _NET_REQUEST_FRAME_EXTENTS, none at all,
// the offscreen platform). On Windows Qt knows the frame itself once the window exists.
std::optional<QMargins> AskFrameExtents(QWidget* window, std::chrono::milliseconds wait);

}  // namespace widgets
