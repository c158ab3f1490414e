// On Windows: Ctrl+C, Ctrl+Break, the console's closing and the session's end reach a console
// handler on a thread of its own, and SIGTERM and SIGINT the C runtime's handlers; each asks the
// message loop to close the windows, as SIGTERM does on Linux. A close request (WM_CLOSE) closes
// the window through Qt by itself.
#include "app/termination.h"

#include <windows.h>

#include <QApplication>
#include <QMetaObject>
#include <atomic>
#include <csignal>

namespace app {
namespace {

std::atomic<bool> loop_finished{false};

void AskToClose() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

extern "C" void OnTerminationSignal(int signal) {
  std::signal(signal, OnTerminationSignal);  // the C runtime resets a handler once it ran
  AskToClose();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      AskToClose();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process as soon as this returns: wait, a few seconds at most, for the
      // windows to close and the loop to finish.
      AskToClose();
      for (int waited = 0; waited < 400 && !loop_finished; ++waited) Sleep(10);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void CloseWindowsOnTermination() {
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { loop_finished = true; });
  std::signal(SIGTERM, OnTerminationSignal);
  std::signal(SIGINT, OnTerminationSignal);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace app
