// What a sighted user sees of the read-outs while the machine runs, read from the window's
// pixels as the screen has them: at every speed and at every moment of a run, the tape box and
// the counters each show what they hold, that is what the machine now stands at (within a
// frame at the fast speeds), and a read-out whose value does not change stays on screen.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <vector>

#include "core/machine_state.h"
#include "core/tape_view.h"
#include "tests/window/form_fixture.h"
#include "widgets/paint_pacer.h"

namespace {

// The window's pixels where `widget` lies, as the platform's screen holds them.
QImage OnScreen(QWidget* widget) {
  QWidget* window = widget->window();
  const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
  QScreen* screen = window->windowHandle()->screen();
  return screen->grabWindow(window->winId(), place.x(), place.y(), place.width(), place.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The widget as it paints what it holds now.
QImage AsHeld(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether anything but the background shows there.
bool Blank(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) return false;
    }
  }
  return true;
}

struct Speed {
  int interval;
  std::int32_t steps_per_tick;
};

}  // namespace

Q_DECLARE_METATYPE(Speed)

class ReadOutPixelsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<FormFixture>();
    QVERIFY(fixture_->active);
    f_ = fixture_->form.get();
  }
  void cleanup() { fixture_.reset(); }

  void readOutsShowWhatTheMachineStandsAt_data() {
    QTest::addColumn<Speed>("speed");
    QTest::addColumn<QString>("rule");
    const struct {
      const char* name;
      Speed speed;
    } speeds[] = {{"1000 ms", {1000, 1}},
                  {"100 ms", {100, 1}},
                  {"1 ms", {1, 1}},
                  {"full speed", {1, 2147483647}}};
    for (const auto& s : speeds) {
      // The default program writes ones; the other stays on its cell writing zeros, so that
      // its tape and its count of ones never change while its step counter does.
      // At full speed the default program halts before anyone could look.
      if (s.speed.steps_per_tick == 1) {
        QTest::addRow("%s, default program", s.name) << s.speed << QString();
      }
      QTest::addRow("%s, nothing changes but the steps", s.name) << s.speed << QString("0,1,S");
    }
  }
  void readOutsShowWhatTheMachineStandsAt() {
    QFETCH(Speed, speed);
    QFETCH(QString, rule);
    if (!rule.isEmpty()) f_->Tafel->SetCellText(1, 2, rule.toStdString());
    f_->TuringTimer->SetInterval(speed.interval);
    turing::StepsPerTick = speed.steps_per_tick;
    const bool slow = speed.interval >= 100;
    QStringList wrong;
    int looks = 0;
    std::int64_t last_steps = -1;
    QElapsedTimer run;
    // Each look comes from a timer, as a person's glance comes: between ticks, or in a long
    // batch's pause.
    const auto look = [&] {
      if (!f_->TuringTimer->Enabled()) return;  // halted
      ++looks;
      // What is due to be painted is painted: the screen a frame on.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
      const QString when = QString(", %1 ms into the run").arg(run.elapsed());
      for (QWidget* read_out :
           {static_cast<QWidget*>(f_->Band), static_cast<QWidget*>(f_->lblCounter),
            static_cast<QWidget*>(f_->lblOnes)}) {
        const QImage shown = OnScreen(read_out);
        if (Blank(shown)) {
          wrong << read_out->objectName() + " blank" + when;
        } else if (shown != AsHeld(read_out)) {
          wrong << read_out->objectName() + " not as it holds it" + when;
        }
      }
      const QString steps = f_->lblCounter->text().section(u' ', 1);
      const QString ones = f_->lblOnes->text().section(u' ', 2);
      if (slow) {
        // Between slow ticks the read-outs hold the machine as it stands.
        if (steps != QString::number(static_cast<qlonglong>(turing::StepCount)) ||
            ones != QString::number(turing::CountOnes())) {
          wrong << f_->lblCounter->text() + ", " + f_->lblOnes->text() + " held at step " +
                       QString::number(static_cast<qlonglong>(turing::StepCount)) + when;
        }
      } else if (steps.toLongLong() <= last_steps) {
        // At speed the counter moves on from one look to the next.
        wrong << f_->lblCounter->text() + " again" + when;
      }
      last_steps = steps.toLongLong();
    };
    // Moments of the run: at its start, around the announcements' show and hide, between and
    // just after the slow ticks.
    const int moments[] = {30, 120, 300, 650, 1150, 1600, 2300};
    std::vector<std::unique_ptr<QTimer>> timers;
    for (const int at : moments) {
      auto timer = std::make_unique<QTimer>();
      timer->setSingleShot(true);
      QObject::connect(timer.get(), &QTimer::timeout, look);
      timers.push_back(std::move(timer));
      timers.back()->setInterval(at);
    }
    auto stop = std::make_unique<QTimer>();
    stop->setSingleShot(true);
    QObject::connect(stop.get(), &QTimer::timeout, [this] {
      if (f_->TuringTimer->Enabled()) fixture_->Click(f_->BtnStop);
    });
    fixture_->Click(f_->BtnStart);
    run.start();
    for (auto& timer : timers) timer->start();
    stop->start(moments[std::size(moments) - 1] + 100);
    QTRY_VERIFY_WITH_TIMEOUT(!f_->TuringTimer->Enabled() && !f_->InBatch(), 10000);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    QVERIFY2(looks >= 3, qPrintable(QString::number(looks)));
    // Once stopped, the read-outs show where the machine stands, its last steps too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCOMPARE(f_->lblCounter->text(),
             "Schritte: " + QString::number(static_cast<qlonglong>(turing::StepCount)));
    QCOMPARE(f_->lblOnes->text(), "Anzahl '1': " + QString::number(turing::CountOnes()));
    QCOMPARE(OnScreen(f_->lblCounter), AsHeld(f_->lblCounter));
  }

 private:
  std::unique_ptr<FormFixture> fixture_;
  uturing::TFormMain* f_ = nullptr;
};

QTEST_MAIN(ReadOutPixelsTest)
#include "read_out_pixels_test.moc"
