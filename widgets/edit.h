// A one-line edit box; OnChange runs for the user's edits only, never for text set in code.
#pragma once

#include <QLineEdit>

#include "events.h"

namespace widgets {

class TEdit final : public QLineEdit {
 public:
  explicit TEdit(QWidget* parent);

  TNotifyEvent OnChange;
};

}  // namespace widgets
