// The one way our controls' change events reach assistive technology. Two kinds never pass:
// text caret and selection events of an edit box that has no announced focus (Qt sends them
// as a box gains or loses the focus, and screen readers then read the box twice or say that
// its text was deselected), and every change event of an object that is held: a machine that
// runs rewrites its read-outs far faster than a screen reader can take events in.
#pragma once

class QObject;

namespace widgets {

// Installs the gate in front of the platform's accessibility; once per program.
void InstallUpdateGate();

// Holds back the object's change events (text, caret, selection, name, value, place) until it
// is released; its focus and state changes still pass.
void HoldUpdates(QObject* object);
// Ends the hold: what changed while held is told once, as it stands now.
void ReleaseUpdates(QObject* object);
bool UpdatesHeld(const QObject* object);

}  // namespace widgets
