// On Linux and other POSIX systems: the signal handlers write to a socket, and the message loop
// reads it and closes the windows, since a signal handler itself may do no more than such a write.
#include "app/termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

namespace app {
namespace {

int signal_socket[2] = {-1, -1};

extern "C" void OnTerminationSignal(int /*signal*/) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_socket[0], &byte, 1);
}

}  // namespace

void CloseWindowsOnTermination() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_socket) != 0) return;
  auto* notifier = new QSocketNotifier(signal_socket[1], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(signal_socket[1], &byte, 1);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace app
