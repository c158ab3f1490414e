// Every way a run ends, and every action that can follow it: afterwards no read-out is held from
// assistive technology or paced in its painting, the end was announced once, a next run's start
// is announced, and a reset is told as it stands. Runs happen on the real timer, long ones in
// batches whose pauses take the user's clicks.
#include <QAccessible>
#include <QTest>
#include <csignal>
#include <vector>

#include "app/termination.h"
#include "core/machine_state.h"
#include "tests/window/accessibility_events.h"
#include "tests/window/form_fixture.h"
#include "widgets/paint_pacer.h"
#include "widgets/read_out_panel.h"
#include "widgets/update_gate.h"

namespace {

constexpr std::int32_t kLongestBatch = 2147483647;

// How a run is ended.
enum class End {
  Halt,
  Failure,
  StopBetweenTicks,
  StopInABatch,
  StopAndStartInOnePause,
  Close,
  Term
};
// What the user does next.
enum class Next { Nothing, Reset, StartAgain, EditARule, Tab };

}  // namespace

Q_DECLARE_METATYPE(End)
Q_DECLARE_METATYPE(Next)

class RunSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(SwitchOnAccessibility()); }
  void init() {
    events_.clear();
    RecordAccessibilityEvents(&events_);
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
    f_ = fixture_->form.get();
  }
  void cleanup() {
    fixture_.reset();
    RecordAccessibilityEvents(nullptr);
  }

  void everyEndLeavesTheReadOutsFree_data() {
    QTest::addColumn<End>("end");
    QTest::addColumn<Next>("next");
    const struct {
      End end;
      const char* name;
    } ends[] = {
        {End::Halt, "halt"},
        {End::Failure, "failing step"},
        {End::StopBetweenTicks, "Stop between ticks"},
        {End::StopInABatch, "Stop in a long batch"},
        {End::StopAndStartInOnePause, "Stop and Start in one pause"},
        {End::Close, "window closed in a batch"},
#ifndef Q_OS_WIN
        {End::Term, "SIGTERM in a batch"},
#endif
    };
    const struct {
      Next next;
      const char* name;
    } nexts[] = {{Next::Nothing, "nothing"},
                 {Next::Reset, "Reset"},
                 {Next::StartAgain, "Start again"},
                 {Next::EditARule, "a rule edited"},
                 {Next::Tab, "Tab"}};
    for (const auto& end : ends) {
      for (const auto& next : nexts) {
        // Nothing follows a closed window.
        if ((end.end == End::Close || end.end == End::Term) && next.next != Next::Nothing) continue;
        QTest::addRow("%s, then %s", end.name, next.name) << end.end << next.next;
      }
    }
  }
  void everyEndLeavesTheReadOutsFree() {
    QFETCH(End, end);
    QFETCH(Next, next);
    const QString started = "Maschine läuft";
    QStringList heard{started};
    RunAndEnd(end, heard);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(Announcements(), heard);
    ExpectNothingHeldOrPaced("after the end");
    if (end == End::Close || end == End::Term) {
      QVERIFY(!f_->isVisible());
      return;
    }

    events_.clear();
    switch (next) {
      case Next::Nothing:
        QTest::qWait(50);
        QCOMPARE(Announcements(), QStringList{});
        break;
      case Next::Reset: {
        const bool tape_changes = f_->Band->text() != ResetLine();
        fixture_->Click(f_->BtnReset);
        QCOMPARE(Announcements(), QStringList{"Schritte: 0, Anzahl '1': 0"});
        QCOMPARE(Sent(f_->Band, QAccessible::TextUpdated), tape_changes ? 1 : 0);
        QCOMPARE(f_->Band->text(), ResetLine());
        break;
      }
      case Next::StartAgain: {
        f_->Tafel->SetCellText(1, 2, "1,1,R");  // runs for ever
        turing::StepsPerTick = 1;
        f_->TuringTimer->SetInterval(1);
        const std::int64_t batches = f_->BatchesStarted();
        fixture_->Click(f_->BtnStart);
        QCOMPARE(Announcements(), QStringList{started});
        ExpectHeldAndPaced("the next run");
        QTRY_VERIFY(f_->BatchesStarted() >= batches + 2);
        QCOMPARE(Sent(f_->Band, QAccessible::TextUpdated), 0);
        fixture_->Click(f_->BtnStop);
        QCOMPARE(Announcements().size(), 2);
        QVERIFY2(Announcements().back().startsWith("Maschine gestoppt. Schritte: "),
                 qPrintable(Announcements().join(" | ")));
        QCOMPARE(Sent(f_->Band, QAccessible::TextUpdated), 1);
        break;
      }
      case Next::EditARule:
        f_->Tafel->setFocus();
        fixture_->ClickCell(2, 3);
        for (const QChar c : QString("0,3,L")) FormFixture::Type(c);
        FormFixture::Key(Qt::Key_Return);
        QCOMPARE(fixture_->Cell(2, 3), QString("0,3,L"));
        QCOMPARE(Announcements(), QStringList{});
        break;
      case Next::Tab:
        FormFixture::Key(Qt::Key_Tab);
        QVERIFY(FormFixture::Focus() != nullptr);
        QCOMPARE(Sent(FormFixture::Focus(), QAccessible::Focus), 1);
        QCOMPARE(Announcements(), QStringList{});
        break;
    }
    ExpectNothingHeldOrPaced("after what followed");
  }

  // The periodic announcement of a running machine waits while the user acts, and comes once
  // they have been quiet long enough; the end is announced at once all the same.
  void aPeriodicAnnouncementWaitsWhileTheUserActs() {
    f_->Tafel->SetCellText(1, 2, "0,1,S");  // stays on its cell for ever
    f_->SetRunPacing({.progress_milliseconds = 100, .quiet_milliseconds = 300});
    f_->TuringTimer->SetInterval(10);
    fixture_->Click(f_->BtnStart);
    events_.clear();
    // A key every 100 ms for 600 ms, the caret moved along the tape: no announcement falls due
    // among them, though the machine ticks.
    f_->Band->setFocus();
    const std::int64_t batches = f_->BatchesStarted();
    for (int i = 0; i < 6; ++i) {
      FormFixture::Key(Qt::Key_Right);
      QTest::qWait(100);
    }
    QVERIFY(f_->BatchesStarted() > batches + 10);
    QCOMPARE(Announcements(), QStringList{});
    QTRY_VERIFY_WITH_TIMEOUT(!Announcements().isEmpty(), 2000);
    QVERIFY(Announcements().front().startsWith("Schritte: "));
    events_.clear();
    FormFixture::Key(Qt::Key_Left);
    fixture_->Click(f_->BtnStop);  // at once, although the user just acted
    QCOMPARE(Announcements().size(), 1);
    QVERIFY(Announcements().front().startsWith("Maschine gestoppt. "));
  }

 private:
  // Starts a run and ends it as `end` says; appends what the end should have announced.
  void RunAndEnd(End end, QStringList& heard) {
    const bool long_batch = end == End::StopInABatch || end == End::StopAndStartInOnePause ||
                            end == End::Close || end == End::Term;
    f_->TuringTimer->SetInterval(end == End::StopBetweenTicks ? 100000 : 1);
    if (long_batch) {
      f_->Tafel->SetCellText(1, 2, "0,1,S");  // Z1 on a 0: stays on it for ever
      turing::StepsPerTick = kLongestBatch;
    } else {
      f_->Tafel->SetCellText(1, 2,
                             end == End::Halt      ? "1,0,R"
                             : end == End::Failure ? "1,x,R"
                                                   : "1,1,R");
      turing::StepsPerTick = 10;
    }
    if (end == End::Term) app::CloseWindowsOnTermination();
    bool checked_inside = false;
    if (long_batch) {
      DuringTheBatch(f_, 100, [this, end, &checked_inside, &heard] {
        ExpectHeldAndPaced("inside the batch");
        checked_inside = true;
        switch (end) {
          case End::StopInABatch:
            fixture_->Click(f_->BtnStop);
            break;
          case End::StopAndStartInOnePause:
            fixture_->Click(f_->BtnStop);
            // The first run ended in the pause, and the second one begins there.
            heard << "Maschine gestoppt. " + f_->ReadOuts->Text() << "Maschine läuft";
            fixture_->Click(f_->BtnStart);
            // The second run, in its own batch's pause: held and paced, then stopped.
            DuringTheBatch(
                f_, 0,
                [this, &checked_inside] {
                  checked_inside = false;
                  ExpectHeldAndPaced("the run started in the pause");
                  checked_inside = true;
                  fixture_->Click(f_->BtnStop);
                },
                2);
            break;
          case End::Close:
            f_->close();
            break;
          case End::Term:
            ::raise(SIGTERM);
            break;
          default:
            break;
        }
      });
    }
    fixture_->Click(f_->BtnStart);
    if (end == End::StopBetweenTicks) {
      ExpectHeldAndPaced("between ticks");
      fixture_->Click(f_->BtnStop);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 30000);
    if (long_batch) QVERIFY(checked_inside);
    const QString read_outs = f_->ReadOuts->Text();
    switch (end) {
      case End::Halt:
        heard << "Maschine hält. Schritte: 2, Anzahl '1': 1";
        break;
      case End::Failure:
        heard << "Maschine gestoppt. Schritte: 1, Anzahl '1': 0";
        QCOMPARE(fixture_->reports.size(), 1);
        break;
      case End::StopBetweenTicks:
        heard << "Maschine gestoppt. Schritte: 0, Anzahl '1': 0";
        break;
      default:
        heard << "Maschine gestoppt. " + read_outs;
        QVERIFY(turing::StepCount > 1);
        break;
    }
    QCOMPARE(f_->lblCounter->text(), "Schritte: " + QString::number(turing::StepCount));
  }

  void ExpectHeldAndPaced(const char* when) {
    QVERIFY2(f_->Run() != nullptr, when);  // the window holds a run only while it runs
    QVERIFY2(f_->ReadOutPainting->Paced(), when);
    for (QObject* read_out : ReadOuts()) QVERIFY2(widgets::UpdatesHeld(read_out), when);
  }
  void ExpectNothingHeldOrPaced(const char* when) {
    QVERIFY2(f_->Run() == nullptr, when);
    QVERIFY2(!f_->ReadOutPainting->Paced(), when);
    QVERIFY2(!f_->ReadOutPainting->FramePending(), when);
    for (QObject* read_out : ReadOuts()) {
      QVERIFY2(!widgets::UpdatesHeld(read_out),
               qPrintable(QString("%1: %2 held").arg(when, read_out->objectName())));
    }
  }
  QList<QObject*> ReadOuts() const { return {f_->Band, f_->lblCounter, f_->lblOnes}; }

  // What the read-out panel's notification said, in order, since the events were cleared.
  QStringList Announcements() const { return ::Announcements(events_, f_->ReadOuts->Announcer()); }
  qsizetype Sent(QObject* object, QAccessible::Event type) const {
    return ::Sent(events_, object, type);
  }

  std::vector<SeenEvent> events_;
  std::unique_ptr<FormFixture> fixture_;
  uturing::TFormMain* f_ = nullptr;
};

QTEST_MAIN(RunSessionTest)
#include "run_session_test.moc"
