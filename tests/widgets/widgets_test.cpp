// The widget layer's own rules, each where it differs from Qt's default.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "core/turing_error.h"
#include "widgets/application.h"
#include "widgets/button.h"
#include "widgets/edit.h"
#include "widgets/events.h"
#include "widgets/label.h"
#include "widgets/label_accessible.h"
#include "widgets/latin1_text.h"
#include "widgets/paint_pacer.h"
#include "widgets/timer.h"
#include "widgets/track_bar.h"

// A label that counts its paints and remembers the caption it last painted.
class PaintCountingLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  // Showing the window already paints the label, so a test must zero this before the stretch it
  // wants to count.
  int paints = 0;
  // Holds what reached the screen, which lags behind text() until the next paint event.
  QString painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    painted = text();
    QLabel::paintEvent(event);
  }
};

class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  // Changes every millisecond are written once a frame while paced (unpaced, each is written
  // as it comes), the last of them a frame later at most, and at once when pacing ends; the
  // label paints only what was written, and a widget beside it that nothing writes never paints.
  void pacedChangesAreWrittenAtAScreensPace() {
    QWidget window;
    auto* label = new PaintCountingLabel("0", &window);
    auto* still = new PaintCountingLabel("still", &window);
    label->resize(100, 20);
    still->setGeometry(0, 30, 100, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    constexpr int kRunMilliseconds = 600;
    constexpr int kFrameMilliseconds = 100;  // far apart, so that Qt's own pace is not mistaken
    int changes = 0;
    int writes = 0;
    widgets::TPaintPacer pacer(
        &window,
        [&] {
          ++writes;
          label->setText(QString::number(changes));
        },
        kFrameMilliseconds);
    pacer.SetPaced(true);
    QTest::qWait(20);
    label->paints = 0;
    still->paints = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      ++changes;
      pacer.Changed();
    });
    ticks.start(1);
    QEventLoop loop;  // not qWait, which sleeps 10 ms at a time
    QTimer::singleShot(kRunMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    ticks.stop();
    QVERIFY2(changes >= kRunMilliseconds / 3, qPrintable(QString::number(changes)));
    QVERIFY2(writes >= 3 && writes <= kRunMilliseconds / kFrameMilliseconds + 2,
             qPrintable(QString("%1 writes for %2 changes").arg(writes).arg(changes)));
    QVERIFY2(label->paints <= writes + 1, qPrintable(QString::number(label->paints)));
    QCOMPARE(still->paints, 0);
    QTRY_COMPARE(label->painted, QString::number(changes));  // the last change, a frame later
    ++changes;
    pacer.Changed();
    QVERIFY(pacer.FramePending());
    pacer.SetPaced(false);
    QVERIFY(!pacer.FramePending());
    QCOMPARE(label->text(), QString::number(changes));
    ++changes;
    pacer.Changed();
    QCOMPARE(label->text(), QString::number(changes));
  }

  // A change after a quiet spell is written at once, and between changes no frame is waiting: a
  // slow run does not wake the window between its ticks. A flush writes what a frame would.
  void pacedChangesWaitForNothingBetweenThem() {
    int writes = 0;
    widgets::TPaintPacer pacer(
        nullptr, [&] { ++writes; }, 16);
    pacer.SetPaced(true);
    QVERIFY(!pacer.FramePending());
    QTest::qWait(50);
    QCOMPARE(writes, 0);
    pacer.Changed();
    QCOMPARE(writes, 1);
    QVERIFY(!pacer.FramePending());
    pacer.Changed();  // within the frame: it waits for the frame
    QCOMPARE(writes, 1);
    QVERIFY(pacer.FramePending());
    pacer.Flush();
    QCOMPARE(writes, 2);
    QVERIFY(!pacer.FramePending());
    QTest::qWait(50);
    QCOMPARE(writes, 2);
  }

  // The rows pin down which last characters get a full stop. By character code, the quote (39),
  // the comma (44) and the full stop itself (46) get none, while the slash (47) and letters do.
  // Empty text stays empty.
  void reportTextAddsAFullStopByTheRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'a' ist kein gültiger Integerwert"
                            << "'a' ist kein gültiger Integerwert.";
    QTest::newRow("full stop") << "nach links."
                               << "nach links.";
    QTest::newRow("quote below") << "x'"
                                 << "x'";
    QTest::newRow("comma below") << "x,"
                                 << "x,";
    QTest::newRow("slash above") << "x/"
                                 << "x/.";
    QTest::newRow("empty") << ""
                           << "";
  }
  void reportTextAddsAFullStopByTheRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(widgets::TApplication::ReportText(message), shown);
  }

  void failingHandlerGoesToTheReportOnce() {
    widgets::TApplication application;
    application.SetTitle("Turing-Maschine");
    QStringList reports;
    application.SetReportSink(
        [&](const QString& caption, const QString& text) { reports << caption + "|" + text; });
    widgets::TButton button(nullptr);
    // The exception has to be caught before it leaves the click handler, because Qt's event
    // dispatch does not support exceptions passing through it.
    button.OnClick = [](QObject*) { throw turing::TuringError("Fehler"); };
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Comparing the whole list checks the count as well: exactly one report, with the title as its
    // caption and "Fehler" completed to "Fehler.".
    QCOMPARE(reports, QStringList{"Turing-Maschine|Fehler."});
  }

  void enterAndSpacePressTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    // A real keypad Enter carries the keypad modifier, so that one must not block the press,
    // whereas Ctrl in the last row must.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
  }
  void enterAndSpacePressTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    widgets::TButton button(nullptr);
    int clicked = 0;
    button.OnClick = [&](QObject*) { ++clicked; };
    button.show();
    // A widget gets the keyboard focus only in an active window, so the focus is set after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&button));
    button.setFocus();
    QTest::keyClick(&button, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked, clicks);
  }

  void qtsOwnTextsAreGerman() {
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFile::exists(file)) QSKIP("Qt's German translation is not installed");
    widgets::TApplication application;
    QVERIFY(application.QtTextsInGerman());
    widgets::TEdit edit(nullptr);
    // The caller owns the menu that Qt creates here, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    // value(0) yields an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading out of range. The tab separates the text from its shortcut.
    QCOMPARE(texts.value(0), QStringLiteral("&Rückgängig\tStrg+Z"));
    QVERIFY2(!texts.contains(QStringLiteral("&Undo")) && !texts.contains(QStringLiteral("&Paste")),
             qPrintable(texts.join(u' ')));
  }

  // Without an application object nobody shows reports: the error goes to standard error,
  // whole, instead of vanishing.
  void failureWithoutAnApplicationGoesToStandardError() {
    QTemporaryFile captured;
    QVERIFY(captured.open());
    // Text buffered earlier must leave before descriptor 2 is redirected, or it would land in the
    // captured file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, from which it is restored below.
    const int saved = ::dup(2);
    ::dup2(captured.handle(), 2);
    widgets::Fire([](QObject*) { throw turing::TuringError("Ohne Anwendung gescheitert."); },
                  nullptr);
    // Flushed while descriptor 2 still points to the file; after the restore, buffered text would
    // miss it.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file's own handle, so after the write
    // it stands at the end and has to go back.
    captured.seek(0);
    QCOMPARE(QString::fromUtf8(captured.readAll()),
             QString("Turing-Maschine: Ohne Anwendung gescheitert.\n"));
  }

  void latin1StoresOutsideCharactersAsQuestionMarks() {
    // The four characters take one, two, three and four bytes in UTF-8. The last is a surrogate
    // pair in QString, yet it must give one question mark, not two.
    QCOMPARE(widgets::ToLatin1(QString::fromUtf8("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80")),
             std::string("a\xE4??"));
    // The literal is split because a hex escape takes in every hex digit that follows, so the 1
    // would become part of it.
    QCOMPARE(widgets::Latin1Reading(QString::fromUtf8("\xE2\x82\xAC"
                                                      "1")),
             QString("?1"));
  }

  void disablingTheFocusedButtonFocusesTheWindow() {
    QWidget window;
    auto* first = new widgets::TButton(&window);
    auto* second = new QPushButton(&window);
    second->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QVERIFY(first->hasFocus());
    first->SetEnabled(false);
    // Qt by itself would pass the focus on to the next widget that takes it, here the second
    // button.
    QCOMPARE(QApplication::focusWidget(), &window);
    QVERIFY(!second->hasFocus());
    // Enabling the button again must not bring the focus back to it.
    first->SetEnabled(true);
    QVERIFY(!first->hasFocus());
  }

  void editNotifiesOnlyForTheUsersEdits() {
    widgets::TEdit edit(nullptr);
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    // Text set by the program must stay silent, unlike the typed 3 below.
    edit.setText("12");
    QCOMPARE(changes, 0);
    edit.show();
    QTest::keyClick(&edit, Qt::Key_3);
    QCOMPARE(changes, 1);
    QTest::keyClick(&edit, Qt::Key_Shift);  // no change of text, no notification
    QCOMPARE(changes, 1);
  }

  void labelGrowsToTheRight() {
    QWidget window;
    auto* label = new widgets::TLabel(&window);
    label->move(30, 40);
    label->SetCaption("Schritte: 0");
    const int narrow = label->width();
    label->SetCaption("Schritte: 2133493");
    QVERIFY(label->width() > narrow);
    // The longer caption may widen the label only on its right, so its top left corner stays put.
    QCOMPARE(label->pos(), QPoint(30, 40));
  }

  // A label's interface answers the combo box's role (the one whose name changes Qt 6.4's
  // Windows accessibility tells) only while its name change is handed on, and its caption as
  // its name.
  void labelIsAComboBoxOnlyWhileItsNameChangeIsHandedOn() {
    QLabel label("Schritte: 5");
    static widgets::LabelAccessible* accessible = nullptr;
    static QAccessible::Role role_meanwhile = QAccessible::NoRole;
    widgets::LabelAccessible interface(&label);
    accessible = &interface;
    QCOMPARE(interface.role(), QAccessible::StaticText);
    QAccessibleEvent renamed(&label, QAccessible::NameChanged);
    interface.PassNameChange(&renamed,
                             [](QAccessibleEvent*) { role_meanwhile = accessible->role(); });
    QCOMPARE(role_meanwhile, QAccessible::ComboBox);
    QCOMPARE(interface.role(), QAccessible::StaticText);
    QCOMPARE(interface.text(QAccessible::Name), QString("Schritte: 5"));
    label.setAccessibleName("Zähler");
    QCOMPARE(interface.text(QAccessible::Name), QString("Zähler"));
  }

  // The first two rows press against an end of the range 1 to 5: the value cannot move, so a
  // signal for changed values alone would stay silent, yet one notification is due.
  void trackBarNotifiesAlsoWhenItsPositionStays_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");
    QTest::newRow("left at the start") << 1 << int(Qt::Key_Left) << 1;
    QTest::newRow("right at the end") << 5 << int(Qt::Key_Right) << 5;
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("page up moves two") << 1 << int(Qt::Key_PageUp) << 3;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << 5;
  }
  void trackBarNotifiesAlsoWhenItsPositionStays() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, position);
    widgets::TTrackBar bar(nullptr);
    bar.setRange(1, 5);
    // Set before the handler is attached, so that the setup cannot add to the count.
    bar.setValue(start);
    int notifications = 0;
    bar.OnChange = [&](QObject*) { ++notifications; };
    bar.resize(297, 45);
    bar.show();
    QTest::keyClick(&bar, static_cast<Qt::Key>(key));
    QCOMPARE(bar.value(), position);
    QCOMPARE(notifications, 1);  // one key press, one notification
  }

  void trackBarNotifiesOnAClickOnItsThumb() {
    widgets::TTrackBar bar(nullptr);
    bar.setRange(1, 5);
    bar.setValue(1);
    bar.resize(297, 45);
    int notifications = 0;
    bar.OnChange = [&](QObject*) { ++notifications; };
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The point lies at the left end, where the thumb stands for position 1, so the click leaves
    // the value as it is.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 10));
    QCOMPARE(bar.value(), 1);
    QCOMPARE(notifications, 2);  // the press and the release
  }

  void timerKeepsItsPeriodForAnUnchangedInterval() {
    widgets::TTimer timer(nullptr);
    timer.SetInterval(1000);
    timer.SetEnabled(true);
    QTest::qWait(300);
    timer.SetInterval(1000);
    timer.SetEnabled(true);
    // About 700 ms of the 1000 remain after the wait of 300. Had setting the same values restarted
    // the period, nearly 1000 would remain and exceed the limit.
    QVERIFY(timer.RemainingTime() <= 750);
    timer.SetInterval(500);  // a new interval starts a new period
    // A fresh period leaves about 500 ms; counting the 300 already waited against the new interval
    // would leave only about 200.
    QVERIFY(timer.RemainingTime() > 400);
    timer.SetEnabled(false);
    QCOMPARE(timer.RemainingTime(), -1);
  }

  void timerTicksNearItsInterval() {
    widgets::TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](QObject*) { ++ticks; };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    QEventLoop loop;  // a plain loop: QTest::qWait sleeps between its rounds
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    timer.SetEnabled(false);
    // About 300 on an idle machine; a timer of coarse (15 ms) precision would give 20.
    QVERIFY2(ticks > 60, qPrintable(QString::number(ticks)));
  }

  void timerThatCannotStartFails() {
    widgets::TTimer timer(nullptr);
    timer.SetInterval(-1);  // no system timer takes this
    try {
      // The bad interval is accepted while the timer is off, and the error comes only when it is
      // enabled.
      timer.SetEnabled(true);
      QFAIL("no error");
    } catch (const turing::TuringError& error) {
      QCOMPARE(QString::fromUtf8(error.what()), QString("Nicht genügend Timer verfügbar"));
    }
    // The timer counts as enabled even though its start failed, so it takes an explicit disable to
    // clear that state.
    QVERIFY(timer.Enabled());
    timer.SetEnabled(false);
    QVERIFY(!timer.Enabled());
  }
};

// Supplies main with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
