// What assistive technology is told, recorded for the window's tests: the platform's
// accessibility switched on, as a screen reader does, and every event Qt sends kept in order.
#pragma once

#include <QAccessible>
#include <QStringList>
#include <algorithm>
#include <vector>

// Qt delivers accessibility events only while the platform's accessibility is on; a screen
// reader turns it on, a test has to do it through the platform integration.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

struct SeenEvent {
  QAccessible::Event type;
  QObject* object;
  int child;
  QString name;  // of an object that appears, as it appears
};

namespace accessibility_events {

inline std::vector<SeenEvent>*& Recording() {
  static std::vector<SeenEvent>* recording = nullptr;
  return recording;
}

inline void Record(QAccessibleEvent* event) {
  std::vector<SeenEvent>* recording = Recording();
  if (recording == nullptr) return;
  QString name;
  if (event->type() == QAccessible::ObjectShow && event->accessibleInterface() != nullptr) {
    name = event->accessibleInterface()->text(QAccessible::Name);
  }
  recording->push_back({event->type(), event->object(), event->child(), name});
}

}  // namespace accessibility_events

// Switches the platform's accessibility on and sends its events to the recording; false where
// the platform has no accessibility.
inline bool SwitchOnAccessibility() {
  QAccessible::installUpdateHandler(accessibility_events::Record);
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  if (platform == nullptr) return false;
  platform->setActive(true);
  return true;
}

// Records the events into `events` from now on; nullptr stops recording.
inline void RecordAccessibilityEvents(std::vector<SeenEvent>* events) {
  accessibility_events::Recording() = events;
}

// What a notification (`announcer`) said, in order.
inline QStringList Announcements(const std::vector<SeenEvent>& events, const QObject* announcer) {
  QStringList said;
  for (const SeenEvent& e : events) {
    if (e.object == announcer && e.type == QAccessible::ObjectShow) said << e.name;
  }
  return said;
}

inline qsizetype Sent(const std::vector<SeenEvent>& events, const QObject* object,
                      QAccessible::Event type) {
  return std::count_if(events.begin(), events.end(),
                       [&](const SeenEvent& e) { return e.object == object && e.type == type; });
}
