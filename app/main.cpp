// Entry point: the application object, its title, the main window and the message loop.
#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "app/display.h"
#include "app/termination.h"
#include "widgets/application.h"
#include "window/uturing.h"

namespace {

// While Qt opens the display its messages are held back: if it fails, the user reads one
// German sentence instead of Qt's English ones and the program ends with status 1; if it
// succeeds, the held messages go out as usual.
struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};
QList<HeldMessage>* held = nullptr;
QtMessageHandler qt_handler = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr,
                 "Turing-Maschine: Der Bildschirm \"%s\" lässt sich nicht öffnen. Bitte in "
                 "einer grafischen Sitzung starten.\n",
                 app::DisplayName().constData());
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (held != nullptr) {
    held->append({type, context.file, context.line, context.function, context.category, text});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!app::DisplayNamed()) {
    std::fputs(
        "Turing-Maschine: Kein Bildschirm gefunden (weder DISPLAY noch WAYLAND_DISPLAY "
        "ist gesetzt). Bitte in einer grafischen Sitzung starten.\n",
        stderr);
    return 1;
  }
  QList<HeldMessage> startup_messages;
  held = &startup_messages;
  qt_handler = qInstallMessageHandler(StartupMessageHandler);
  QApplication qt_application(argc, argv);
  qInstallMessageHandler(qt_handler);
  held = nullptr;
  for (const HeldMessage& m : startup_messages) {
    const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                     m.category.constData());
    if (qt_handler != nullptr) qt_handler(m.type, context, m.text);
  }

  // The desktop entry's name lets a desktop shell match the running window to its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("de.turingmaschine.TuringMaschine"));
  QIcon icon;
  for (const char* size : {"48", "128", "256"}) {
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
  }
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("de.turingmaschine.TuringMaschine"), icon));
  app::CloseWindowsOnTermination();

  widgets::TApplication application;
  application.SetTitle(QStringLiteral("Turing-Maschine"));
  uturing::TFormMain form_main;
  uturing::FormMain = &form_main;
  application.SetMainForm(&form_main);
  const int result = application.Run();
  uturing::FormMain = nullptr;
  return result;
}
