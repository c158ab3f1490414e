// Asking an X11 window manager for a window's frame before the window is mapped: a
// _NET_REQUEST_FRAME_EXTENTS message to the root window, to which the window manager answers by
// setting _NET_FRAME_EXTENTS on the window (left, right, top, bottom), as the freedesktop.org
// window manager hints say. Only asked where the window manager lists the message as supported.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "widgets/frame_extents.h"

namespace widgets {
namespace {

// A reply of xcb's, freed with free() as xcb asks.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
          nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a property, none if it is not set.
std::vector<std::uint32_t> Cardinals(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type, std::uint32_t most) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return {values, values + count};
}

}  // namespace

std::optional<QMargins> AskFrameExtents(QWidget* window, std::chrono::milliseconds wait) {
  if (QGuiApplication::platformName() != u"xcb") return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

  const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;
  bool offered = false;
  for (const std::uint32_t atom : Cardinals(connection, root, supported, XCB_ATOM_ATOM, 1024)) {
    offered = offered || atom == request;
  }
  if (!offered) return std::nullopt;  // no window manager, or one that cannot say

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // Asked again until it is set: each look is a round trip, which the answer may follow.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  do {
    const std::vector<std::uint32_t> frame =
        Cardinals(connection, id, extents, XCB_ATOM_CARDINAL, 4);
    if (frame.size() == 4) {
      // In the screen's pixels; Qt places the window in its own, scaled ones.
      const qreal ratio = window->devicePixelRatioF();
      const auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
      return QMargins(logical(frame[0]), logical(frame[2]), logical(frame[1]), logical(frame[3]));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace widgets
