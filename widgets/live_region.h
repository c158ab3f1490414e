// The announcer's element in the screen-reader interface of a platform whose Qt tells nothing of
// an announcement: on Windows a UI Automation live region of our own, a native child window over
// the read-outs that answers for itself; where Qt's own accessibility speaks announcements
// (AT-SPI on Linux) it does nothing.
#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace widgets {

// How a screen reader takes an announcement: after what it is saying, or at once.
enum class Politeness { Polite, Assertive };

class TLiveRegion final {
 public:
  // The region takes the place of `area`, in area's window.
  explicit TLiveRegion(QWidget* area);
  ~TLiveRegion();
  TLiveRegion(const TLiveRegion&) = delete;
  TLiveRegion& operator=(const TLiveRegion&) = delete;

  // Takes its place over the area, once the area's window exists: a screen reader finds the
  // region before it first speaks.
  void Follow();
  // A screen reader speaks `text`, as `politeness` says.
  void Say(const QString& text, Politeness politeness);
  // The region holds nothing any more: what it said no longer holds.
  void Withdraw();

 private:
  struct Native;
  QWidget* area_;
  std::unique_ptr<Native> native_;
};

}  // namespace widgets
