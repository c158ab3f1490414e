// Long batches keep the window answering: Stop, closing, rule and setting edits and failures
// during a batch of 2147483647 steps of a machine that runs on the spot and never halts.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/termination.h"
#include "core/machine_state.h"
#include "tests/window/form_fixture.h"

namespace {

constexpr std::int32_t kLongestBatch = 2147483647;

}  // namespace

class LongBatchTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
    f_ = fixture_->form.get();
    f_->Tafel->SetCellText(1, 2, "0,1,S");  // Z1 on a 0: stays on it for ever
    SetStepsPerTick(QString::number(kLongestBatch));
    f_->tbDelay->setFocus();
    FormFixture::Key(Qt::Key_Left);  // 1 ms: many ticks fall due during the batch
  }
  void cleanup() { fixture_.reset(); }

  void stopDuringTheBatchEndsItWhereItStands() {
    DuringTheBatch(f_, 150, [this] { fixture_->Click(f_->BtnStop); });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(f_->BatchesStarted() == 1 && !f_->InBatch(), 30000);
    QVERIFY(turing::StepCount > 1);
    QVERIFY(turing::StepCount < kLongestBatch);
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(f_->BtnStart->isEnabled());
    QVERIFY(f_->BtnReset->isEnabled());
    QCOMPARE(f_->lblCounter->text(), "Schritte: " + QString::number(turing::StepCount));
    QTest::qWait(20);
    QCOMPARE(f_->BatchesStarted(), 1);  // the ticks that fell due started no batch
    QVERIFY(fixture_->reports.isEmpty());
  }

  void countersClimbDuringTheBatch() {
    QStringList seen;
    DuringTheBatch(f_, 50, [this, &seen] {
      seen << f_->lblCounter->text();
      DuringTheBatch(f_, 300, [this, &seen] {
        seen << f_->lblCounter->text();
        fixture_->Click(f_->BtnStop);
      });
    });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 30000);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0] != seen[1], qPrintable(seen.join(" / ")));
    QVERIFY(seen[1] != "Schritte: 0");
  }

  // The application's own loop, as the program runs it: closing its last window during a
  // batch ends it, and so does the end of the user's session, whose handler closes the window
  // (SIGTERM on Linux; on Windows WM_QUERYENDSESSION and WM_ENDSESSION, as logoff and shutdown
  // send them to a window program); the batch ends at its next pause and the loop with status 0.
  void endingTheProgramDuringTheBatchEndsTheEventLoop_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the window closed") << "close";
#ifdef Q_OS_WIN
    QTest::newRow("logoff") << "logoff";
    QTest::newRow("shutdown") << "shutdown";
#else
    QTest::newRow("SIGTERM") << "SIGTERM";
#endif
  }
  void endingTheProgramDuringTheBatchEndsTheEventLoop() {
    QFETCH(QString, how);
#ifdef Q_OS_WIN
    // Only Qt's windows platform has native windows for the session's messages.
    if (how != "close" && QGuiApplication::platformName() != "windows") {
      QSKIP("the session's end reaches native windows only");
    }
#endif
    if (how != "close") app::CloseWindowsOnTermination();
    bool timed_out = false;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
      timed_out = true;
      QCoreApplication::exit(1);
    });
    safety.start(30000);
    [[maybe_unused]] bool session_may_end = true;
    DuringTheBatch(f_, 100, [this, how, &session_may_end] {
      if (how == "close") {
        f_->close();
        return;
      }
#ifdef Q_OS_WIN
      const auto window = reinterpret_cast<HWND>(f_->winId());
      const LPARAM why = how == "logoff" ? ENDSESSION_LOGOFF : 0;
      session_may_end = SendMessageW(window, WM_QUERYENDSESSION, 0, why) != FALSE;
      QVERIFY(f_->isVisible());  // asked only: nothing closes yet
      SendMessageW(window, WM_ENDSESSION, TRUE, why);
      QVERIFY(!f_->isVisible());  // closed before the message is answered
#else
      ::raise(SIGTERM);
#endif
    });
    fixture_->Click(f_->BtnStart);
    const int status = QApplication::exec();
    QVERIFY(!timed_out);
    QCOMPARE(status, 0);
    QVERIFY(session_may_end);
    QVERIFY(!f_->InBatch());
    QVERIFY(!f_->isVisible());
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(turing::StepCount > 1 && turing::StepCount < kLongestBatch);
  }

  // Stop and Reset clicked in the same pause: the machine is reset, the batch ends there, and
  // nothing of the batch is written over the reset machine.
  void stopThenResetInOnePauseLeavesTheResetMachine() {
    DuringTheBatch(f_, 100, [this] {
      fixture_->Click(f_->BtnStop);
      fixture_->Click(f_->BtnReset);
    });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 30000);
    QCOMPARE(turing::StepCount, 0);
    QCOMPARE(turing::State, 0);
    QCOMPARE(turing::HeadPos, turing::kHeadStart);
    QCOMPARE(turing::Tape, std::string(turing::kTapeLength, '0'));
    QCOMPARE(f_->lblCounter->text(), QString("Schritte: 0"));
    QCOMPARE(f_->Band->text(), ResetLine());
    QCOMPARE(f_->BatchesStarted(), 1);
    QVERIFY(fixture_->reports.isEmpty());
  }

  // A report that opens in a pause (Reset refuses a start inscription that does not fit) holds
  // the batch where it stands while it is open; the batch ends when it closes, as Stop asked.
  void reportOpenedInAPauseHoldsTheBatch() {
    std::vector<std::int64_t> counts_while_open;
    QStringList reports;
    fixture_->SetReportSink([&](const QString& caption, const QString& text) {
      reports << caption + "|" + text;
      // Open as long as a user reads it: the window's events go on meanwhile, as under a
      // modal box.
      counts_while_open.push_back(turing::StepCount);
      QElapsedTimer open;
      open.start();
      while (open.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      counts_while_open.push_back(turing::StepCount);
      QVERIFY(f_->InBatch());
    });
    DuringTheBatch(f_, 100, [this] {
      fixture_->Click(f_->BtnStop);
      f_->StartText->setMaxLength(100000);  // longer than the box takes by default
      f_->StartText->setText(">" + QString(60000, u'1'));
      fixture_->Click(f_->BtnReset);
    });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 30000);
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].startsWith("Turing-Maschine|Die Startinschrift passt nicht auf das Band"),
             qPrintable(reports[0]));
    QCOMPARE(counts_while_open.size(), std::size_t{2});
    QCOMPARE(counts_while_open[0], counts_while_open[1]);  // no step while it was open
    QCOMPARE(turing::StepCount, 0);                        // the reset stands, with the plain tape
    QCOMPARE(f_->Band->text(), ResetLine());
    QCOMPARE(f_->BatchesStarted(), 1);
  }

  void ruleEditedInAPauseRulesTheNextStep() {
    // Z1 on a 0 becomes a halt that writes a 1: the very next step takes it.
    DuringTheBatch(f_, 100, [this] { f_->Tafel->SetCellText(1, 2, "1,0,R"); });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 30000);
    QCOMPARE(turing::State, 0);
    QCOMPARE(turing::TapeCell(50000), '1');
    QCOMPARE(turing::HeadPos, 50001);
    QVERIFY(turing::StepCount > 2 && turing::StepCount < kLongestBatch);
    QCOMPARE(f_->BatchesStarted(), 1);
    QVERIFY(fixture_->reports.isEmpty());
  }

  void stepsPerTickTypedDuringTheBatchRulesTheNextOne() {
    DuringTheBatch(f_, 100, [this] {
      SetStepsPerTick("5");
      DuringTheBatch(f_, 100, [this] { fixture_->Click(f_->BtnStop); });
    });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 30000);
    const std::int64_t after_long = turing::StepCount;
    QVERIFY(after_long > 5);  // the running batch kept its length

    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(f_->BatchesStarted() >= 4, 5000);
    fixture_->Click(f_->BtnStop);
    QCOMPARE(turing::StepCount - after_long, 5 * (f_->BatchesStarted() - 1));
  }

  void failureInsideALongBatchStopsRefreshesAndReportsOnce_data() {
    QTest::addColumn<QString>("rule");  // Z1 on a 0, set during the batch
    QTest::addColumn<QString>("report");
    QTest::newRow("next state no digit") << "1,x,R"
                                         << "'x' ist kein gültiger Integerwert.";
    QTest::newRow("rule cut short") << "1,"
                                    << "'' ist kein gültiger Integerwert.";
    QTest::newRow("tape symbol no digit") << "a,1,S"
                                          << "'a' ist kein gültiger Integerwert.";
    QTest::newRow("left end of the tape")
        << "0,1,L"
        << "Das Band ist zu Ende: der Kopf kann nicht weiter nach links.";
  }
  void failureInsideALongBatchStopsRefreshesAndReportsOnce() {
    QFETCH(QString, rule);
    QFETCH(QString, report);
    DuringTheBatch(f_, 100, [this, rule] { f_->Tafel->SetCellText(1, 2, rule.toStdString()); });
    fixture_->Click(f_->BtnStart);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture_->reports.isEmpty(), 30000);
    QTest::qWait(50);  // more ticks would pile up more reports
    QCOMPARE(fixture_->reports, QStringList{"Turing-Maschine|" + report});
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(!f_->InBatch());
    QVERIFY(f_->BtnStart->isEnabled());
    QCOMPARE(f_->lblCounter->text(), "Schritte: " + QString::number(turing::StepCount));
    QVERIFY(turing::StepCount > 1 && turing::StepCount < kLongestBatch);
    QCOMPARE(fixture_->Cell(1, 2), rule);
  }

 private:
  void SetStepsPerTick(const QString& text) {
    fixture_->SetStepsPerTick(text);
    QCOMPARE(turing::StepsPerTick, text.toInt());
  }

  std::unique_ptr<FormFixture> fixture_;
  uturing::TFormMain* f_ = nullptr;
};

QTEST_MAIN(LongBatchTest)
#include "long_batch_test.moc"
