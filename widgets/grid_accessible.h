// What assistive technology sees of the string grid: a table of the rule cells (rows are the
// states, columns the symbols) whose headers are the grid's fixed cells, with every cell of
// the grid a child in the order the grid shows them.
#pragma once

class QAccessibleInterface;
class QObject;

namespace widgets {

// The accessible interface of a TStringGrid, or nullptr for any other object.
QAccessibleInterface* GridAccessibleFor(QObject* object);

}  // namespace widgets
