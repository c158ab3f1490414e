// A fresh main window per test, shown and active, with the error report recorded instead of
// shown as a modal box.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "widgets/application.h"
#include "widgets/button.h"
#include "widgets/edit.h"
#include "widgets/label.h"
#include "widgets/string_grid.h"
#include "widgets/timer.h"
#include "widgets/track_bar.h"
#include "window/uturing.h"

inline QString Zeros(int n) { return QString(n, u'0'); }
// The tape line right after a reset: zeros around the marked head.
inline QString ResetLine() { return Zeros(36) + " [ 0 ] " + Zeros(50); }

// Calls `action` once the window is inside a batch, its `batch`-th since it opened or a later
// one, and has been inside for `after` ms: from a timer, so it runs in one of the batch's
// pauses, as a user's click would.
inline void DuringTheBatch(uturing::TFormMain* form, int after, std::function<void()> action,
                           std::int64_t batch = 1) {
  auto* poll = new QTimer(form);
  auto inside_since = std::make_shared<qint64>(-1);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(poll, &QTimer::timeout, form, [=] {
    if (form->BatchesStarted() < batch || !form->InBatch()) return;
    if (*inside_since < 0) *inside_since = clock->elapsed();
    if (clock->elapsed() - *inside_since < after) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start(1);
}

class FormFixture {
 public:
  FormFixture() {
    application_ = std::make_unique<widgets::TApplication>();
    application_->SetTitle("Turing-Maschine");
    application_->SetReportSink(
        [this](const QString& caption, const QString& text) { reports << caption + "|" + text; });
    form = std::make_unique<uturing::TFormMain>();
    uturing::FormMain = form.get();
    form->show();
    active = QTest::qWaitForWindowActive(form.get());
  }
  ~FormFixture() {
    uturing::FormMain = nullptr;
    form.reset();
    application_.reset();
  }

  // Replaces the recording sink, for a test that needs the real report.
  void SetReportSink(widgets::TApplication::ReportSink sink) {
    application_->SetReportSink(std::move(sink));
  }

  // Keys go where a keyboard sends them: to the widget with the focus.
  static QWidget* Focus() { return QApplication::focusWidget(); }
  static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus(), static_cast<Qt::Key>(key), modifiers);
  }
  static void Type(const QString& text) { QTest::keyClicks(Focus(), text); }
  // Characters that have no key of their own, as a keyboard layout or input method sends them.
  static void TypeText(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Focus(), &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Focus(), &release);
    }
  }

  void ClickCell(int column, int row) const {
    widgets::TStringGrid* grid = form->Tafel;
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
  }
  void Click(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton); }

  // Types into the steps-per-tick box as a user would: select all, delete, type.
  void ClearStepsPerTick() const {
    form->edtRender->setFocus();
    form->edtRender->selectAll();
    Key(Qt::Key_Backspace);
  }
  void SetStepsPerTick(const QString& text) const {
    ClearStepsPerTick();
    Type(text);
  }

  QString Cell(int column, int row) const {
    const std::string_view text = form->Tafel->CellText(column, row);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  }
  QPoint Current() const {
    const QModelIndex index = form->Tafel->currentIndex();
    return {index.column(), index.row()};
  }

  std::unique_ptr<uturing::TFormMain> form;
  QStringList reports;
  bool active = false;

 private:
  std::unique_ptr<widgets::TApplication> application_;
};
