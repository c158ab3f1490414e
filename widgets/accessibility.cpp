// The accessibility factory for our controls.
#include "accessibility.h"

#include <QAccessibleWidget>

#include "form.h"
#include "grid_accessible.h"

namespace widgets {
namespace {

QAccessibleInterface* Factory(const QString& /*class_name*/, QObject* object) {
  if (QAccessibleInterface* grid = GridAccessibleFor(object)) return grid;
  // A form is a top-level window; a plain QWidget would be announced as a mere filler.
  if (auto* form = dynamic_cast<TForm*>(object); form != nullptr && form->isWindow()) {
    return new QAccessibleWidget(form, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace widgets
