// Long batches keep the window answering: Stop, closing, rule and setting edits and failures
// during a batch of 2147483647 steps of a machine that runs on the spot and never halts.
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/machine_state.h"
#include "tests/window/form_fixture.h"

namespace {

constexpr std::int32_t kLongestBatch = 2147483647;

// Calls `action` once the window is inside a batch and the batch has run `after` ms: from a
// timer, so it runs in one of the batch's pauses, as a user's click would.
void DuringTheBatch(uturing::TFormMain* form, int after, std::function<void()> action) {
  auto* poll = new QTimer(form);
  auto inside_since = std::make_shared<qint64>(-1);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(poll, &QTimer::timeout, form, [=] {
    if (!form->InBatch()) return;
    if (*inside_since < 0) *inside_since = clock->elapsed();
    if (clock->elapsed() - *inside_since < after) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start(1);
}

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

  void closingDuringTheBatchEndsTheEventLoop() {
    // The application's own loop, as the program runs it: closing its last window ends it.
    bool timed_out = false;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
      timed_out = true;
      QCoreApplication::exit(1);
    });
    safety.start(30000);
    DuringTheBatch(f_, 100, [this] { f_->close(); });
    fixture_->Click(f_->BtnStart);
    const int status = QApplication::exec();
    QVERIFY(!timed_out);
    QCOMPARE(status, 0);
    QVERIFY(!f_->InBatch());
    QVERIFY(!f_->isVisible());
    QVERIFY(!f_->TuringTimer->Enabled());
    QVERIFY(turing::StepCount < kLongestBatch);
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
