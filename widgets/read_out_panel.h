// An invisible panel over a window's read-out labels, for screen readers: they see it as the
// window's status bar, whose text is the labels' captions in reading order; and its announcer,
// a notification that has a screen reader speak that text once, with nothing changing on
// screen.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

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

  // The labels' captions as they stand, joined in reading order.
  QString Text() const;

  // A screen reader speaks Text() as it stands now, once.
  void Announce();

  // What the last announcement said, and the object that says it.
  const QString& Announcement() const { return announcement_; }
  TAnnouncer* Announcer() const { return announcer_; }

  // Covers the labels again after they have grown; an announcement that no longer holds is
  // withdrawn, so that nothing reads it later.
  void FollowLabels();

 private:
  QList<QLabel*> labels_;
  TAnnouncer* announcer_;
  QString announcement_;
};

}  // namespace widgets
