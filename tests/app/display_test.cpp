// The program started where no display can be opened: one German sentence naming the display,
// exit status 1, no abort.
#include <QProcess>
#include <QTest>

class DisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void unreachableDisplayEndsWithAGermanMessage_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("named");
    // Relies on no X server serving display 77 on the test machine.
    QTest::newRow("no server there") << ":77"
                                     << "\":77\"";
    QTest::newRow("empty") << ""
                           << "\"(leer)\"";
  }
  void unreachableDisplayEndsWithAGermanMessage() {
    QFETCH(QString, display);
    QFETCH(QString, named);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Either variable could let Qt start without the X display, for example on the offscreen
    // platform, and the error under test would not appear.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", display);
    program.setProcessEnvironment(env);
    program.start(TURING_PROGRAM, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // not killed by an abort
    QCOMPARE(program.exitCode(), 1);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Compares all of standard error, so one extra line, such as a Qt warning, fails the test.
    QCOMPARE(err, "Turing-Maschine: Der Bildschirm " + named +
                      " lässt sich nicht öffnen. Bitte in einer grafischen Sitzung starten.\n");
  }
};

// Creates only a QCoreApplication, so the test process needs no display itself.
QTEST_GUILESS_MAIN(DisplayTest)
#include "display_test.moc"
