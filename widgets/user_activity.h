// When the user last acted: a key pressed, a mouse button pressed or the keyboard focus moved.
// Keys are seen as the display server sends them, before Qt or a screen reader's key handling
// can take them, so that a key a screen reader keeps for itself (its where-am-I) counts too.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>

namespace widgets {

class TUserActivity final : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit TUserActivity(QObject* parent);
  ~TUserActivity() override;

  // Milliseconds since the user last acted (since the watcher was made, before any action).
  qint64 SinceLastAction() const { return since_action_.elapsed(); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Acted() { since_action_.restart(); }

  QElapsedTimer since_action_;
};

}  // namespace widgets
