// An invisible panel over a window's read-out labels, for screen readers: they see it as the
// window's status bar, whose text is the labels' captions in reading order; and its announcer,
// a notification that has a screen reader speak that text once, with nothing changing on
// screen.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "widgets/live_region.h"

class QLabel;
class QTimer;

namespace widgets {

class TReadOutPanel;

// The panel's notification: screen readers speak a notification when it appears.
class TAnnouncer final : public QWidget {
  Q_OBJECT

 public:
  TAnnouncer(QWidget* parent, const TReadOutPanel& panel);
  const TReadOutPanel& Panel() const { return panel_; }

 private:
  const TReadOutPanel& panel_;
};

class TReadOutPanel final : public QWidget {
  Q_OBJECT

 public:
  // Lies under `labels` (children of `parent`), paints nothing and takes no input.
  TReadOutPanel(QWidget* parent, QList<QLabel*> labels);
  ~TReadOutPanel() override;

  // The labels' captions as they stand, joined in reading order.
  QString Text() const;

  // A screen reader speaks `text` once, as `politeness` says; the notification withdraws itself
  // soon after, so that nothing reads it later when it no longer holds.
  void Announce(const QString& text, Politeness politeness);
  // Milliseconds since the last announcement began (since the panel was made, before any).
  qint64 SinceAnnouncement() const { return since_announcement_.elapsed(); }

  // What the last announcement said, how, and the object that says it.
  const QString& Announcement() const { return announcement_; }
  Politeness AnnouncementPoliteness() const { return politeness_; }
  TAnnouncer* Announcer() const { return announcer_; }

  // Covers the labels again after they have grown.
  void FollowLabels();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QList<QLabel*> labels_;
  TAnnouncer* announcer_;
  // The same announcements where Qt's platform accessibility does not tell them.
  std::unique_ptr<TLiveRegion> live_region_;
  QString announcement_;
  Politeness politeness_ = Politeness::Polite;
  QElapsedTimer since_announcement_;
  QTimer* withdraw_;
};

}  // namespace widgets
