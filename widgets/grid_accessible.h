// What assistive technology sees of the string grid: a table of the rule cells (rows are the
// states, columns the symbols) whose headers are the grid's fixed cells, with every cell of
// the grid a child in the order the grid shows them.
#pragma once

class QAccessibleInterface;

namespace widgets {

class TStringGrid;

// The accessible interface of a string grid.
QAccessibleInterface* GridAccessibleFor(TStringGrid* grid);

}  // namespace widgets
