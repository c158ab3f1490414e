// The accessibility update gate.
#include "widgets/update_gate.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "widgets/label_accessible.h"

namespace widgets {
namespace {

// Stands as Qt's accessibility update handler and decides which events go on to the platform.
// GateHandler drops or routes an event and Pass forwards it, while one shared Gate remembers the
// held objects and the last announced focus. HoldUpdates records an object's text and name;
// ReleaseUpdates compares them with the present ones and sends the differences through the same
// handler. InstallUpdateGate must have run, or nothing is held back.
struct Held {
  QPointer<QObject> object;
  QString text;  // the accessible text as assistive technology last heard it
  QString name;
};

struct Gate {
  QAccessible::UpdateHandler next = nullptr;  // a handler installed before ours, if any
  std::vector<Held> held;
  QPointer<QObject> announced_focus;  // the object of the last focus event that passed
};

Gate& TheGate() {
  static Gate gate;
  return gate;
}

void Pass(QAccessibleEvent* event);

void GateHandler(QAccessibleEvent* event) {
  Gate& gate = TheGate();
  QObject* object = event->object();
  const QAccessible::Event type = event->type();
  switch (type) {
    case QAccessible::Focus:
      // Noted even for a held object, whose focus events still pass: the caret check below needs
      // it.
      gate.announced_focus = object;
      break;
    case QAccessible::StateChanged:
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
      break;
    default:
      if (UpdatesHeld(object)) return;
      break;
  }
  // An edit box must be both Qt's focus widget and the object last announced: between gaining the
  // focus and its focus event, its caret events are still dropped.
  if ((type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) &&
      qobject_cast<QLineEdit*>(object) != nullptr &&
      (object != QApplication::focusWidget() || object != gate.announced_focus)) {
    return;
  }
  if (type == QAccessible::NameChanged) {
    if (auto* label = dynamic_cast<LabelAccessible*>(event->accessibleInterface())) {
      label->PassNameChange(event, Pass);
      return;
    }
  }
  Pass(event);
}

void Pass(QAccessibleEvent* event) {
  Gate& gate = TheGate();
  if (gate.next != nullptr) {
    gate.next(event);
    return;
  }
  // With no handler installed, Qt hands the event to the platform's accessibility itself.
  QAccessible::installUpdateHandler(nullptr);
  // GateHandler must be off during this call, or the event would come straight back to it without
  // end.
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(GateHandler);
}

std::vector<Held>::iterator Find(const QObject* object) {
  std::vector<Held>& held = TheGate().held;
  return std::find_if(held.begin(), held.end(),
                      [object](const Held& h) { return h.object == object; });
}

QString TextOf(QAccessibleInterface* accessible) {
  if (QAccessibleTextInterface* text = accessible->textInterface()) {
    return text->text(0, text->characterCount());
  }
  return {};
}

}  // namespace

void InstallUpdateGate() {
  static const bool installed = [] {
    // Runs once: a second install would return GateHandler itself as next, and Pass would then
    // call it forever.
    TheGate().next = QAccessible::installUpdateHandler(GateHandler);
    return true;
  }();
  (void)installed;
}

bool UpdatesHeld(const QObject* object) {
  if (object == nullptr) return false;
  std::vector<Held>& held = TheGate().held;
  // Destroyed objects leave the list here, which invalidates iterators from an earlier Find.
  std::erase_if(held, [](const Held& h) { return h.object.isNull(); });
  return Find(object) != held.end();
}

void HoldUpdates(QObject* object) {
  // A second hold keeps the first snapshot, and a single release ends both.
  if (object == nullptr || UpdatesHeld(object)) return;
  Held entry{object, {}, {}};
  if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object)) {
    entry.text = TextOf(accessible);
    entry.name = accessible->text(QAccessible::Name);
  }
  TheGate().held.push_back(std::move(entry));
}

void ReleaseUpdates(QObject* object) {
  if (!UpdatesHeld(object)) return;
  const auto found = Find(object);
  const Held entry = *found;
  // Taken off before the events below are sent, as the gate would otherwise drop them as held.
  TheGate().held.erase(found);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  if (accessible == nullptr || !QAccessible::isActive()) return;
  if (QAccessibleTextInterface* text = accessible->textInterface()) {
    const QString now = TextOf(accessible);
    // Only the two ends count: a text that went from 01 to 11 and back to 01 tells nothing.
    if (now != entry.text) {
      QAccessibleTextUpdateEvent update(object, 0, entry.text, now);
      QAccessible::updateAccessibility(&update);
      QAccessibleTextCursorEvent caret(object, text->cursorPosition());
      QAccessible::updateAccessibility(&caret);
    }
  }
  if (accessible->text(QAccessible::Name) != entry.name) {
    QAccessibleEvent renamed(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
  }
}

}  // namespace widgets
