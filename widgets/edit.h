// A one-line edit box; OnChange runs for the user's edits only, never for text set in code.
#pragma once

#include <QLineEdit>

#include "widgets/events.h"

namespace widgets {

class TEdit final : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent);

  TNotifyEvent OnChange;
};

}  // namespace widgets
