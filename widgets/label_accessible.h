// A label's accessible interface where Qt's platform accessibility would not tell its name
// changes: Qt 6.4's Windows accessibility raises UI Automation's name-changed event for combo
// boxes only, so while a label's name change is passed on, its interface answers that role, and
// a Windows screen reader hears of the read-outs' new text as it does on Linux.
#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace widgets {

class LabelAccessible final : public QAccessibleWidget {
 public:
  explicit LabelAccessible(QLabel* label);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text t) const override;

  // Hands `event`, a change of the label's name, to `pass`, answering the combo box's role
  // meanwhile.
  void PassNameChange(QAccessibleEvent* event, void (*pass)(QAccessibleEvent*));

 private:
  bool passing_name_change_ = false;
};

}  // namespace widgets
