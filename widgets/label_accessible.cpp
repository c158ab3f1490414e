// The label's accessible interface.
#include "widgets/label_accessible.h"

#include <QLabel>

namespace widgets {

LabelAccessible::LabelAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QAccessible::Role LabelAccessible::role() const {
  return passing_name_change_ ? QAccessible::ComboBox : QAccessible::StaticText;
}

QString LabelAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    const QString name = widget()->accessibleName();
    // A name set on the label wins over its caption; the cast holds because the constructor
    // accepts only a QLabel.
    return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
  }
  return QAccessibleWidget::text(t);
}

void LabelAccessible::PassNameChange(QAccessibleEvent* event, void (*pass)(QAccessibleEvent*)) {
  passing_name_change_ = true;
  // The flag covers only this call, so `pass` must deliver the event before it returns; a delivery
  // queued for later would find StaticText again.
  pass(event);
  passing_name_change_ = false;
}

}  // namespace widgets
