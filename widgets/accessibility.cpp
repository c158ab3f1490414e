// The accessibility factory for our controls.
#include "widgets/accessibility.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <cstdlib>

#include "widgets/edit.h"
#include "widgets/form.h"
#include "widgets/grid_accessible.h"
#include "widgets/label.h"
#include "widgets/label_accessible.h"
#include "widgets/line_edit_accessible.h"
#include "widgets/read_out_panel.h"
#include "widgets/string_grid.h"
#include "widgets/track_bar.h"
#include "widgets/update_gate.h"

namespace widgets {
namespace {

// The read-out panel as the window's status bar: its name is the read-outs as they stand, so
// a screen reader's status bar command reads them at any time, and no name changes are sent.
class ReadOutPanelAccessible final : public QAccessibleWidget {
 public:
  explicit ReadOutPanelAccessible(TReadOutPanel* panel)
      : QAccessibleWidget(panel, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<TReadOutPanel*>(widget())->Text();
    return QAccessibleWidget::text(t);
  }
};

// The panel's announcer: a notification that says the last announcement.
class AnnouncerAccessible final : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(TAnnouncer* announcer)
      : QAccessibleWidget(announcer, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<TAnnouncer*>(widget())->Panel().Announcement();
    return QAccessibleWidget::text(t);
  }
};

// A track bar speaks what its position stands for: the value in the unit it sets, and the
// value with its unit as the description that screen readers read on focus.
class TrackBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TrackBarAccessible(TTrackBar* track_bar)
      : QAccessibleWidget(track_bar, QAccessible::Slider) {}
  TTrackBar* TrackBar() const { return static_cast<TTrackBar*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description && !TrackBar()->SpokenText().isEmpty()) {
      return TrackBar()->SpokenText();
    }
    if (t == QAccessible::Value)
      return QString::number(TrackBar()->SpokenValue(TrackBar()->value()));
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override { return TrackBar()->SpokenValue(TrackBar()->value()); }
  void setCurrentValue(const QVariant& value) override {
    // The position whose value is nearest to the one asked for.
    const int wanted = value.toInt();
    int best = TrackBar()->minimum();
    for (int p = TrackBar()->minimum(); p <= TrackBar()->maximum(); ++p) {
      if (std::abs(TrackBar()->SpokenValue(p) - wanted) <
          std::abs(TrackBar()->SpokenValue(best) - wanted))
        best = p;
    }
    TrackBar()->setValue(best);
  }
  QVariant maximumValue() const override { return TrackBar()->SpokenValue(TrackBar()->maximum()); }
  QVariant minimumValue() const override { return TrackBar()->SpokenValue(TrackBar()->minimum()); }
  QVariant minimumStepSize() const override { return 0; }
};

// Chooses by the class name Qt asks for, as Qt's own factories do; Qt walks from the most
// derived class up, so a subclass without an entry here gets its base class's interface.
QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == u"widgets::TStringGrid") {
    return GridAccessibleFor(static_cast<TStringGrid*>(object));
  }
  if (class_name == u"widgets::TReadOutPanel") {
    return new ReadOutPanelAccessible(static_cast<TReadOutPanel*>(object));
  }
  if (class_name == u"widgets::TAnnouncer") {
    return new AnnouncerAccessible(static_cast<TAnnouncer*>(object));
  }
  if (class_name == u"widgets::TTrackBar") {
    return new TrackBarAccessible(static_cast<TTrackBar*>(object));
  }
#ifdef Q_OS_WIN
  // Where Qt's own interface would leave a label's name changes untold.
  if (class_name == u"widgets::TLabel") return new LabelAccessible(static_cast<TLabel*>(object));
#endif
  if (class_name == u"widgets::TEdit") return LineEditAccessibleFor(static_cast<TEdit*>(object));
  if (class_name == u"QLineEdit") {
    // The grid's cell editor is named after the rule it edits; a name of its own would reach
    // screen readers as a change before the editor's focus.
    auto* edit = static_cast<QLineEdit*>(object);
    if (auto* grid = qobject_cast<TStringGrid*>(edit->parentWidget())) {
      return LineEditAccessibleFor(edit, [grid] { return grid->EditorName(); });
    }
    return nullptr;
  }
  // A form is a top-level window; a plain QWidget would be announced as a mere filler.
  if (class_name == u"widgets::TForm") {
    auto* form = static_cast<TForm*>(object);
    if (form->isWindow()) return new QAccessibleWidget(form, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    InstallUpdateGate();
    return true;
  }();
  (void)installed;
}

}  // namespace widgets
