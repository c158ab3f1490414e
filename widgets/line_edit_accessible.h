// What assistive technology sees of a one-line edit box: its text with the caret and the
// selection, read in lines as the box shows it (one line, the whole text), and editable.
#pragma once

#include <QString>
#include <functional>

class QAccessibleInterface;
class QLineEdit;

namespace widgets {

// `name`, where given, names the box instead of its accessible name, asked afresh each time.
QAccessibleInterface* LineEditAccessibleFor(QLineEdit* edit, std::function<QString()> name = {});

}  // namespace widgets
