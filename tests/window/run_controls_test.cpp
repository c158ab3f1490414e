// Start, stop, reset, the timer, the delay slider, the steps-per-tick box, failures inside a
// tick and the start inscription, through real clicks and keys.
#include <QTest>

#include "core/machine_state.h"
#include "tests/support/known_machines.h"
#include "tests/window/form_fixture.h"

// Drives the real form with clicks and key presses and compares what its controls show with the
// globals in namespace turing. Qt Test runs init before and cleanup after each test function and
// each data row, so every case gets a newly built form. Some tests call TuringUpdate themselves to
// run one tick at a known moment; others start the timer and let the event loop run until the
// machine stops. Error reports are collected in the fixture, where the tests count and compare
// them.
class RunControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<FormFixture>();
    // A check that fails here ends init, and Qt Test then skips the test function, so no test runs
    // with a stale f_.
    QVERIFY(fixture_->active);
    // Borrowed from the fixture: the pointer dangles after cleanup until the next init sets it.
    f_ = fixture_->form.get();
  }
  void cleanup() { fixture_.reset(); }

  void startAndStopSetButtonsTimerAndFocus() {
    fixture_->Click(f_->BtnStart);
    QVERIFY(!f_->BtnStart->isEnabled());
    QVERIFY(!f_->BtnReset->isEnabled());
    QVERIFY(f_->TuringTimer->Enabled());
    QCOMPARE(FormFixture::Focus(), static_cast<QWidget*>(f_));  // the window itself
    // With the focus on the window, neither key may reach a button, so the run must go on.
    FormFixture::Key(Qt::Key_Space);
    FormFixture::Key(Qt::Key_Return);
    QVERIFY(f_->TuringTimer->Enabled());
    FormFixture::Key(Qt::Key_Tab);
    QCOMPARE(FormFixture::Focus(), f_->Tafel);

    fixture_->Click(f_->BtnStop);
    QVERIFY(f_->BtnStart->isEnabled());
    QVERIFY(f_->BtnReset->isEnabled());
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(!f_->BtnStart->hasFocus());

    fixture_->Click(f_->BtnStop);  // stopped already: nothing changes
    QVERIFY(f_->BtnStart->isEnabled());
    QVERIFY(!f_->TuringTimer->Enabled());
  }

  // Enter, keypad Enter and Space press each focused button alike; after Start, with no
  // control focused, none of them does anything.
  void keysPressTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // The keypad's key arrives with KeypadModifier, which TButton masks out before it refuses
    // modified Enter keys.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  }
  void keysPressTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Looks up the focus at each call, so the same lambda presses Start, then the bare window,
    // then Stop and Reset.
    const auto press = [&] {
      QTest::keyClick(FormFixture::Focus(), static_cast<Qt::Key>(key),
                      Qt::KeyboardModifiers(modifiers));
    };
    f_->TuringTimer->SetInterval(100000);  // no tick while the keys are tried
    QCOMPARE(FormFixture::Focus(), f_->BtnStart);
    press();
    QVERIFY(f_->TuringTimer->Enabled());
    QCOMPARE(FormFixture::Focus(), static_cast<QWidget*>(f_));
    press();  // nothing has the focus: nothing happens
    QVERIFY(f_->TuringTimer->Enabled());
    QVERIFY(!f_->BtnStart->isEnabled());

    f_->BtnStop->setFocus();
    press();
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(f_->BtnStart->isEnabled());

    // A count other than 0 makes the effect of the Reset press visible.
    turing::StepCount = 42;
    f_->BtnReset->setFocus();
    press();
    QCOMPARE(turing::StepCount, 0);
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 0"));
    QVERIFY(!f_->TuringTimer->Enabled());
  }

  void counterShowsCountsPastThe32BitRange() {
    // The column comes first: column 1 holds the rules for symbol 0, row 2 those of state 1.
    f_->Tafel->SetCellText(1, 2, "0,1,S");  // Z1 on a 0 never halts
    turing::State = 1;
    // Ten steps lead from 2147483645 to 2147483655, across the signed 32-bit limit inside one
    // tick.
    turing::StepCount = 2147483647 - 2;
    SetStepsPerTick("10");
    f_->TuringUpdate(nullptr);
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 2147483655"));
    // The same across the unsigned limit: 4294967293 + 10 = 4294967303.
    turing::StepCount = 4294967295 - 2;
    f_->TuringUpdate(nullptr);
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 4294967303"));
  }

  void shiftTabFromTheWindowReachesTheTapeView() {
    fixture_->Click(f_->BtnStart);
    // Start has left the focus on the window, so going backwards enters the focus chain from its
    // far end, not at Tafel.
    FormFixture::Key(Qt::Key_Backtab);
    QCOMPARE(FormFixture::Focus(), f_->Band);
  }

  void runsTheDefaultProgramToItsHalt() {
    // Large ticks keep the run short: 2133493 steps take 22 ticks.
    SetStepsPerTick("100000");
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_Left);  // position stays 1, the interval becomes 1 ms
    QCOMPARE(f_->TuringTimer->Interval(), 1);
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled(), 60000);
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: %1").arg(known::kDefault.steps));
    QCOMPARE(f_->lblOnes->text(), QString("Anzahl '1': %1").arg(known::kDefault.ones));
    QVERIFY(f_->BtnStart->isEnabled());
    QVERIFY(f_->BtnReset->isEnabled());
    QCOMPARE(turing::State, 0);
    QVERIFY(fixture_->reports.isEmpty());

    // Started again without a reset: the start step on the 0 under the head, then on.
    SetStepsPerTick("1");
    // The timer is off, so this direct call is the only tick and makes exactly one step, which
    // leads from state 0 to state 1.
    f_->TuringUpdate(nullptr);
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 2133494"));
    QCOMPARE(turing::State, 1);

    fixture_->Click(f_->BtnReset);
    QCOMPARE(f_->Band->text(), ResetLine());
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 0"));
    // Slider, interval and steps per tick stood at 1 before the reset as well; it must leave them
    // there.
    QCOMPARE(f_->tbDelay->value(), 1);
    QCOMPARE(f_->TuringTimer->Interval(), 1);
    QCOMPARE(f_->edtRender->text(), QString("1"));
    QCOMPARE(turing::StepsPerTick, 1);
  }

  void haltStopsTheTimerBeforeTheFinalRefresh() {
    f_->Tafel->SetCellText(1, 2, "1,0,R");  // halts at the second step
    SetStepsPerTick("10");
    QList<bool> running_at_refresh;
    // textChanged fires in the middle of the refresh, so the lambda sees the timer and the button
    // as they are at that moment.
    QObject::connect(f_->Band, &QLineEdit::textChanged, f_, [&] {
      running_at_refresh << f_->TuringTimer->Enabled() << f_->BtnStart->isEnabled();
    });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled(), 5000);
    // A single pair also proves that the tape view changed once: both steps ran in one tick, with
    // no refresh between them.
    QCOMPARE(running_at_refresh, (QList<bool>{false, true}));
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 2"));
    QCOMPARE(f_->lblOnes->text(), QString("Anzahl '1': 1"));
  }

  void stepsPerTickTakesEffectKeystrokeByKeystroke_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("values");
    // Each list holds the value expected after each character, so it needs as many entries as the
    // text has characters.
    QTest::newRow("digits") << "25" << QList<int>{2, 25};
    QTest::newRow("minus") << "-3" << QList<int>{0, -3};
    // The dollar sign starts a hexadecimal number: alone it gives 0, then $1 gives 1 and $10 gives
    // 16.
    QTest::newRow("hex") << "$10" << QList<int>{0, 1, 16};
    QTest::newRow("letter after digits") << "7k" << QList<int>{7, 7};
    QTest::newRow("leading letter") << "a1" << QList<int>{0, 0};
  }
  void stepsPerTickTakesEffectKeystrokeByKeystroke() {
    QFETCH(QString, typed);
    QFETCH(QList<int>, values);
    ClearStepsPerTick();
    QCOMPARE(turing::StepsPerTick, 0);
    for (int i = 0; i < typed.size(); ++i) {
      FormFixture::Type(typed.mid(i, 1));
      QCOMPARE(turing::StepsPerTick, values[i]);
    }
  }

  void stepsPerTickChangesWhileRunning() {
    ClearStepsPerTick();
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_Left);  // 1 ms
    fixture_->Click(f_->BtnStart);
    QTest::qWait(50);
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 0"));  // ticks refresh, but no step
    SetStepsPerTick("3");
    // Thirty steps are ten ticks at the new setting.
    QTRY_VERIFY(turing::StepCount >= 30);
    // The count started at 0 and grows by whole ticks of 3, so a remainder would mean a tick of
    // another size.
    QCOMPARE(turing::StepCount % 3, 0);
    fixture_->Click(f_->BtnStop);
  }

  void delaySliderSetsTheInterval_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("interval");
    QTest::newRow("left at 1") << QList<int>{Qt::Key_Left} << 1;
    QTest::newRow("to 2") << QList<int>{Qt::Key_Right} << 50;
    QTest::newRow("to 3") << QList<int>{Qt::Key_Right, Qt::Key_Right} << 100;
    // PageUp moves two positions, from 1 to 3, and Right adds one more.
    QTest::newRow("to 4 by page") << QList<int>{Qt::Key_PageUp, Qt::Key_Right} << 500;
    QTest::newRow("to 5") << QList<int>{Qt::Key_End} << 1000;
    QTest::newRow("back to 1") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
  }
  void delaySliderSetsTheInterval() {
    QFETCH(QList<int>, keys);
    QFETCH(int, interval);
    QCOMPARE(f_->TuringTimer->Interval(), 200);  // nothing applied the table at opening
    f_->tbDelay->setFocus();
    for (int key : keys) FormFixture::Key(key);
    QCOMPARE(f_->TuringTimer->Interval(), interval);
  }

  void clickOnTheThumbSetsOneMillisecond() {
    // The thumb stands at position 1, so the value does not change, yet the click must still
    // replace the opening interval of 200 ms.
    QTest::mouseClick(f_->tbDelay, Qt::LeftButton, {}, QPoint(8, 12));
    QCOMPARE(f_->tbDelay->value(), 1);
    QCOMPARE(f_->TuringTimer->Interval(), 1);
  }

  void renotificationKeepsTheRunningPeriod() {
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_End);  // 1000 ms
    // No steps per tick means the machine cannot halt and stop the timer during the waits.
    ClearStepsPerTick();
    fixture_->Click(f_->BtnStart);
    QTest::qWait(400);
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_Right);  // at the end already: same interval
    // About 600 of the 1000 ms are left; a restarted period would show nearly 1000 and fail.
    QVERIFY2(f_->TuringTimer->RemainingTime() <= 700,
             qPrintable(QString::number(f_->TuringTimer->RemainingTime())));
    FormFixture::Key(Qt::Key_Left);  // 500 ms: a new period
    // Had the 500 ms been counted from the old start, only about 100 would remain.
    QVERIFY(f_->TuringTimer->RemainingTime() > 400);
    fixture_->Click(f_->BtnStop);
  }

  void ruleEditedWhileRunningChangesTheNextStep() {
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_End);  // 1000 ms: no tick while the rule is typed
    fixture_->Click(f_->BtnStart);
    fixture_->ClickCell(1, 1);
    // Writes 7, stays, and goes to state 0, which halts the machine after its first step.
    FormFixture::Type("7,0,S");
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled(), 3000);
    QCOMPARE(f_->Band->text(), Zeros(36) + " [ 7 ] " + Zeros(50));
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 1"));
  }

  void failureInATickStopsRefreshesAndReportsOnce_data() {
    QTest::addColumn<QString>("rule");     // state 1 on a 0
    QTest::addColumn<bool>("from_start");  // state 0 on a 0 as well
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("counter");
    // The start step succeeds and is counted; the second step meets the bad rule and is not, hence
    // 1.
    QTest::newRow("next state no digit")
        << "1,x,R" << false << "Turing-Maschine|'x' ist kein gültiger Integerwert."
        << "Schritte: 1";
    QTest::newRow("rule cut short")
        << "1," << false << "Turing-Maschine|'' ist kein gültiger Integerwert."
        << "Schritte: 1";
    QTest::newRow("rule emptied") << "" << false
                                  << "Turing-Maschine|Die Regel für Zustand Z1, Zeichen 0 ist leer."
                                  << "Schritte: 1";
    QTest::newRow("rule of three characters")
        << "1,2" << false
        << "Turing-Maschine|Die Regel für Zustand Z1, Zeichen 0 ist unvollständig: „1,2“."
        << "Schritte: 1";
    // Here the second step succeeds and leaves a 2 under the head; the third finds no column for
    // it, so the count is 2.
    QTest::newRow("symbol without a column")
        << "2,1,S" << false
        << "Turing-Maschine|Für das Zeichen '2' unter dem Kopf hat die Turing-Tafel keine Spalte."
        << "Schritte: 2";
    QTest::newRow("state without a row")
        << "1,7,S" << false
        << "Turing-Maschine|Für den Zustand Z7 hat die Turing-Tafel keine Zeile."
        << "Schritte: 2";
    QTest::newRow("tape symbol no digit")
        << "a,1,S" << false << "Turing-Maschine|'a' ist kein gültiger Integerwert."
        << "Schritte: 2";
    // Built from a QChar because a string literal would end at the NUL.
    QTest::newRow("NUL on the tape, shown visibly")
        << QString(QChar(0)) + ",1,S" << false
        << "Turing-Maschine|'\\x00' ist kein gültiger Integerwert."
        << "Schritte: 2";
    // The counts fit a head that starts on cell 50000 of 100000, counted from 1: 49999 moves to
    // the left end, 50000 to the right.
    QTest::newRow("left end of the tape")
        << "1,1,L" << true
        << "Turing-Maschine|Das Band ist zu Ende: der Kopf kann nicht weiter nach links."
        << "Schritte: 49999";
    QTest::newRow("right end of the tape")
        << "1,1,R" << true
        << "Turing-Maschine|Das Band ist zu Ende: der Kopf kann nicht weiter nach rechts."
        << "Schritte: 50000";
  }
  void failureInATickStopsRefreshesAndReportsOnce() {
    QFETCH(QString, rule);
    QFETCH(bool, from_start);
    QFETCH(QString, report);
    QFETCH(QString, counter);
    // std::string keeps its length, so a NUL inside the rule survives.
    const std::string bytes = rule.toStdString();
    f_->Tafel->SetCellText(1, 2, bytes);
    // The start step then moves the same way as all later ones, so the step count equals the
    // distance travelled.
    if (from_start) f_->Tafel->SetCellText(1, 1, bytes);
    // The tape ends are reached inside the eighth tick: 49999 is 7 * 7000 + 999. The counter must
    // include those 999 steps, although their tick failed.
    SetStepsPerTick("7000");
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_Left);
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture_->reports.isEmpty(), 10000);
    QTest::qWait(50);  // more ticks would pile up more reports
    QCOMPARE(fixture_->reports, QStringList{report});
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(f_->BtnStart->isEnabled());
    QVERIFY(f_->BtnReset->isEnabled());
    QCOMPARE(f_->lblCounter->text(), counter);
    QCOMPARE(fixture_->Cell(1, 2), rule);  // the user's rule stays as it was
  }

  void startInscriptionAtReset_data() {
    QTest::addColumn<QString>("inscription");
    QTest::addColumn<QString>("line");
    QTest::newRow("opening text") << ">0" << ResetLine();
    QTest::newRow("empty") << "" << ResetLine();
    // The character after the marker goes under the head. The view keeps 36 cells to its left (35
    // + 1) and 50 to its right (2 + 48).
    QTest::newRow("head marked") << "1>011" << Zeros(35) + "1 [ 0 ] 11" + Zeros(48);
    // Without a marker the first character goes under the head.
    QTest::newRow("no marker") << "11" << Zeros(36) + " [ 1 ] 1" + Zeros(49);
  }
  void startInscriptionAtReset() {
    QFETCH(QString, inscription);
    QFETCH(QString, line);
    f_->StartText->setFocus();
    f_->StartText->selectAll();
    FormFixture::Key(Qt::Key_Backspace);
    FormFixture::Type(inscription);
    fixture_->Click(f_->BtnReset);
    QCOMPARE(f_->Band->text(), line);
    QCOMPARE(turing::HeadPos, 50000);
    QVERIFY(fixture_->reports.isEmpty());
  }

  void inscriptionRunsFromItsTape() {
    f_->StartText->setText("1>");  // a 1 left of the head, the head on a 0
    fixture_->Click(f_->BtnReset);
    // This tick only makes the start step into state 1.
    f_->TuringUpdate(nullptr);
    f_->TuringUpdate(nullptr);  // state 1 on a 0: writes 1 and moves right
    QCOMPARE(f_->lblOnes->text(), QString("Anzahl '1': 2"));
  }

  void tooLongInscriptionIsRefusedWhole() {
    // QLineEdit cuts text at its maximum length, so the limit must be raised first.
    f_->StartText->setMaxLength(200000);
    // 60000 characters before the marker are more than the cells left of the head's start.
    f_->StartText->setText(QString(60000, u'1') + ">1");
    fixture_->Click(f_->BtnReset);
    QCOMPARE(fixture_->reports.size(), 1);
    QVERIFY(fixture_->reports[0].startsWith("Turing-Maschine|Die Startinschrift passt nicht"));
    // Not even the part that would fit may be written.
    QCOMPARE(turing::Tape, std::string(100000, '0'));
    QCOMPARE(f_->Band->text(), ResetLine());
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 0"));
  }

 private:
  void ClearStepsPerTick() { fixture_->ClearStepsPerTick(); }
  // For plain decimal text only: toInt gives 0 for a form such as $10. A mismatch marks the test
  // as failed but returns only from this helper.
  void SetStepsPerTick(const QString& text) {
    fixture_->SetStepsPerTick(text);
    QCOMPARE(turing::StepsPerTick, text.toInt());
  }

  std::unique_ptr<FormFixture> fixture_;
  uturing::TFormMain* f_ = nullptr;
};

// Supplies main with a QApplication. The class lives in a .cpp file, so its moc output must be
// included below.
QTEST_MAIN(RunControlsTest)
#include "run_controls_test.moc"
