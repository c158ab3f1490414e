// Entry point: the application object, its title, the main window and the message loop.
#include <QApplication>
#include <QtGlobal>
#include <cstdio>

#include "application.h"
#include "uturing.h"

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead.
bool DisplayAvailable() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs(
        "Turing-Maschine: Kein Bildschirm gefunden (weder DISPLAY noch WAYLAND_DISPLAY "
        "ist gesetzt). Bitte in einer grafischen Sitzung starten.\n",
        stderr);
    return 1;
  }
  QApplication qt_application(argc, argv);
  widgets::TApplication application;
  application.SetTitle(QStringLiteral("Turing-Maschine"));
  uturing::TFormMain form_main;
  uturing::FormMain = &form_main;
  application.SetMainForm(&form_main);
  const int result = application.Run();
  uturing::FormMain = nullptr;
  return result;
}
