// The read-out panel and its notification.
#include "widgets/read_out_panel.h"

#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QTimer>

namespace widgets {
namespace {

// Nothing of it is drawn and no click stops at it; the focus never lands on it.
void MakeUnseen(QWidget* widget) {
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget->setAttribute(Qt::WA_NoSystemBackground);
  widget->setAutoFillBackground(false);
  widget->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

TAnnouncer::TAnnouncer(QWidget* parent, const TReadOutPanel& panel)
    : QWidget(parent), panel_(panel) {
  MakeUnseen(this);
  hide();
}

// The announcer is the panel's sibling, not its child: the status bar then reads the read-outs
// once, not once more with the last announcement.
TReadOutPanel::TReadOutPanel(QWidget* parent, QList<QLabel*> labels)
    : QWidget(parent),
      labels_(std::move(labels)),
      announcer_(new TAnnouncer(parent, *this)),
      live_region_(std::make_unique<TLiveRegion>(this)),
      withdraw_(new QTimer(this)) {
  MakeUnseen(this);
  // Long enough for a screen reader to have read the notification's text after it appeared.
  constexpr int kWithdrawMilliseconds = 5000;
  withdraw_->setSingleShot(true);
  withdraw_->setInterval(kWithdrawMilliseconds);
  connect(withdraw_, &QTimer::timeout, this, [this] {
    announcer_->hide();
    live_region_->Withdraw();
  });
  since_announcement_.start();
  FollowLabels();
  lower();  // under the labels, so that they stay what the pointer and the eye find
  announcer_->lower();
  show();
}

TReadOutPanel::~TReadOutPanel() = default;

QString TReadOutPanel::Text() const {
  QStringList captions;
  for (const QLabel* label : labels_) captions << label->text();
  return captions.join(QStringLiteral(", "));
}

void TReadOutPanel::FollowLabels() {
  QRect area;
  for (const QLabel* label : labels_) area |= label->geometry();
  if (area != geometry()) setGeometry(area);
  if (announcer_->geometry() != area) announcer_->setGeometry(area);
  live_region_->Follow();
}

void TReadOutPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  live_region_->Follow();  // the window exists now
}

void TReadOutPanel::Announce(const QString& text, Politeness politeness) {
  FollowLabels();
  announcement_ = text;
  politeness_ = politeness;
  since_announcement_.restart();
  withdraw_->start();
  // A notification that appears is spoken by screen readers even when it has no focus; hiding
  // it first lets the same one appear again.
  announcer_->hide();
  announcer_->show();
  live_region_->Say(text, politeness);
}

}  // namespace widgets
