// On Windows: the program is a window program, with no console, so no Ctrl+C or console event
// ever reaches it. Logoff and shutdown come as WM_QUERYENDSESSION, which Qt answers (the session
// may end), and then WM_ENDSESSION to each top-level window; when the session does end, the
// windows are closed there, as SIGTERM closes them on Linux, before the message is answered:
// Windows may end the process at any time after that. A close request (WM_CLOSE) closes the
// window through Qt by itself.
#include "app/termination.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>

namespace app {
namespace {

class SessionEnd final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    // Sent to every top-level window, Qt's hidden ones among them: the first one closes them.
    if (msg->message == WM_ENDSESSION && msg->wParam != FALSE && !ended_) {
      ended_ = true;
      QApplication::closeAllWindows();
      QCoreApplication::quit();
      // Answered here: Qt's own handling would emit aboutToQuit from inside the message, and
      // under Wine it crashed once the windows were closed; the loop now ends as after a close.
      return true;
    }
    return false;
  }
  void Arm() { ended_ = false; }

 private:
  bool ended_ = false;
};

}  // namespace

void CloseWindowsOnTermination() {
  static SessionEnd session_end;
  session_end.Arm();
  QCoreApplication::instance()->installNativeEventFilter(&session_end);
}

}  // namespace app
