// The user-activity watcher.
#include "widgets/user_activity.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdint>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace widgets {

// Restarts one elapsed timer whenever the user acts, fed by three sources: Qt's events, the raw
// native messages and the application's focus changes. One key press may arrive by more than one
// of them, which just restarts the timer again. Both filters only watch and let events go on. The
// application object must exist before a watcher is made.
TUserActivity::TUserActivity(QObject* parent) : QObject(parent) {
  since_action_.start();
  QCoreApplication::instance()->installEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this] { Acted(); });
}

TUserActivity::~TUserActivity() {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(this);
  }
}

bool TUserActivity::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      Acted();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

bool TUserActivity::nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) {
  if (type == "xcb_generic_event_t") {
    // An X event's first byte is its type; the top bit only says it was sent by a client.
    constexpr std::uint8_t kKeyPress = 2;
    constexpr std::uint8_t kButtonPress = 4;
    // A key press sent by a client has 0x82 here, and 0x82 & 0x7F gives 2.
    const auto kind = static_cast<std::uint8_t>(*static_cast<const std::uint8_t*>(message) & 0x7F);
    if (kind == kKeyPress || kind == kButtonPress) Acted();
  }
#ifdef Q_OS_WIN
  if (type == "windows_generic_MSG" || type == "windows_dispatcher_MSG") {
    const UINT id = static_cast<const MSG*>(message)->message;
    // WM_SYSKEYDOWN brings the keys pressed with Alt held, which send no WM_KEYDOWN.
    if (id == WM_KEYDOWN || id == WM_SYSKEYDOWN || id == WM_LBUTTONDOWN || id == WM_RBUTTONDOWN) {
      Acted();
    }
  }
#endif
  return false;
}

}  // namespace widgets
