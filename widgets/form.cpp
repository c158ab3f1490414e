// Building a form from its description.
#include "widgets/form.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "core/turing_error.h"
#include "widgets/accessibility.h"
#include "widgets/button.h"
#include "widgets/edit.h"
#include "widgets/frame_extents.h"
#include "widgets/label.h"
#include "widgets/string_grid.h"
#include "widgets/timer.h"
#include "widgets/track_bar.h"

namespace widgets {
namespace {

// How long after it is first shown the window may still be placed, and how often at most it is
// moved back, should the window manager never say that it framed the window (without a window
// manager, say): a window manager frames a window and may move it only after it is mapped, and
// a busy machine delays that.
constexpr qint64 kPlacingMilliseconds = 3000;
constexpr int kMostCorrections = 8;
// The pauses before each check of the window's place while it is being placed: Qt learns of a
// frame from the window manager's notices, and under load one can come too late for any move
// to follow it.
constexpr int kPlaceCheckMilliseconds[] = {250, 750, 1500};
// How long the window manager may take to say what frame it will draw: a round trip or two
// where it answers at all, and a busy machine may slow it.
constexpr std::chrono::milliseconds kFrameAnswerWait{300};

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

TForm::TForm() : QWidget(nullptr) {
  InstallAccessibility();
  place_check_.setSingleShot(true);
  connect(&place_check_, &QTimer::timeout, this, [this] {
    Place(true);
    if (placement_ == Placement::Placing &&
        ++placing_checks_ < std::size(kPlaceCheckMilliseconds)) {
      place_check_.start(kPlaceCheckMilliseconds[placing_checks_]);
    }
  });
  // The form can hold the focus itself (after a focused button is disabled) but takes none
  // from a click.
  setFocusPolicy(Qt::NoFocus);
}

void TForm::Load(const FormDescription& description, const HandlerTable& handlers) {
  setObjectName(Text(description.name));
  setWindowTitle(Text(description.caption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(description.client_width, description.client_height);

  QPalette form_palette = palette();
  form_palette.setColor(QPalette::Window, Qt::white);
  form_palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(form_palette);
  setAutoFillBackground(true);

  QFont form_font;
  const QString font_name = Text(description.font_name);
  form_font.setFamilies({font_name, Text(description.fallback_font_name)});
  form_font.setPixelSize(description.font_pixel_height);
  form_font.setStyleHint(QFont::SansSerif);
  setFont(form_font);

  // Created in tab order, so the focus chain runs the same way from the form itself.
  std::vector<const ControlDescription*> order;
  for (const ControlDescription& control : description.controls) order.push_back(&control);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    const auto rank = [](const ControlDescription* c) {
      return c->tab_order < 0 ? 1000000 : c->tab_order;
    };
    return rank(a) < rank(b);
  });
  QWidget* previous_stop = nullptr;
  for (const ControlDescription* control : order) {
    QObject* object = Create(*control);
    controls_.emplace_back(std::string(control->name), object);
    if (auto* widget = dynamic_cast<QWidget*>(object); widget && control->tab_order >= 0) {
      if (previous_stop != nullptr) QWidget::setTabOrder(previous_stop, widget);
      previous_stop = widget;
    }
  }
  for (const ControlDescription& control : description.controls) {
    if (control.kind != ControlKind::Label || control.focus_control.empty()) continue;
    auto* label = Control<TLabel>(control.name);
    auto* buddy = Control<QWidget>(control.focus_control);
    label->setBuddy(buddy);
    buddy->setAccessibleName(label->text().trimmed().remove(u':'));
  }

  // Handlers last: every text and position above is in place before anything can fire.
  for (const ControlDescription& control : description.controls) {
    if (!control.handler.empty()) {
      Bind(control, FindControl(control.name), Handler(handlers, control.handler));
    }
  }
  if (!description.active_control.empty()) {
    active_control_ = Control<QWidget>(description.active_control);
  }
  Loaded();
  if (!description.on_create.empty()) Fire(Handler(handlers, description.on_create), this);
}

QObject* TForm::Create(const ControlDescription& control) {
  const QString name = Text(control.name);
  const QString text = Text(control.text);
  QWidget* widget = nullptr;
  QObject* object = nullptr;
  switch (control.kind) {
    case ControlKind::StringGrid: {
      auto* grid = new TStringGrid(this);
      grid->SetCellSize(control.default_col_width, control.default_row_height,
                        control.grid_line_width);
      widget = grid;
      break;
    }
    case ControlKind::Button: {
      auto* button = new TButton(this);
      button->setText(text);
      widget = button;
      break;
    }
    case ControlKind::TrackBar: {
      auto* track_bar = new TTrackBar(this);
      track_bar->setRange(control.min, control.max);
      track_bar->setValue(control.position);
      widget = track_bar;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new TEdit(this);
      edit->setText(text);
      widget = edit;
      break;
    }
    case ControlKind::Label: {
      auto* label = new TLabel(this);
      label->move(control.left, control.top);
      label->SetCaption(text);
      widget = label;
      break;
    }
    case ControlKind::Timer: {
      auto* timer = new TTimer(this);
      timer->SetInterval(control.interval);
      timer->SetEnabled(control.enabled);
      object = timer;
      break;
    }
  }
  if (widget != nullptr) {
    if (control.kind != ControlKind::Label) {
      widget->setGeometry(control.left, control.top, control.width, control.height);
    }
    if (control.tab_order < 0 && control.kind != ControlKind::Label) {
      widget->setFocusPolicy(Qt::ClickFocus);
    }
    object = widget;
  }
  object->setObjectName(name);
  return object;
}

void TForm::Bind(const ControlDescription& control, QObject* object, const TNotifyEvent& handler) {
  const auto wrong_event = [&] {
    throw turing::TuringError("Ereignis " + std::string(control.event) + " gibt es bei " +
                              std::string(control.name) + " nicht");
  };
  switch (control.kind) {
    case ControlKind::Button:
      if (control.event != "OnClick") wrong_event();
      static_cast<TButton*>(object)->OnClick = handler;
      break;
    case ControlKind::TrackBar:
      if (control.event != "OnChange") wrong_event();
      static_cast<TTrackBar*>(object)->OnChange = handler;
      break;
    case ControlKind::Edit:
      if (control.event != "OnChange") wrong_event();
      static_cast<TEdit*>(object)->OnChange = handler;
      break;
    case ControlKind::Timer:
      if (control.event != "OnTimer") wrong_event();
      static_cast<TTimer*>(object)->OnTimer = handler;
      break;
    case ControlKind::StringGrid:
    case ControlKind::Label:
      wrong_event();
  }
}

const TNotifyEvent& TForm::Handler(const HandlerTable& handlers, std::string_view name) {
  for (const auto& [handler_name, handler] : handlers) {
    if (handler_name == name) return handler;
  }
  throw turing::TuringError("Die Behandlungsroutine " + std::string(name) + " fehlt");
}

QObject* TForm::FindControl(std::string_view name) const {
  for (const auto& [control_name, object] : controls_) {
    if (control_name == name) return object;
  }
  return nullptr;
}

void TForm::MissingControl(std::string_view name) {
  throw turing::TuringError("Das Steuerelement " + std::string(name) + " fehlt");
}

QMargins TForm::FrameMargins() const {
  // Asked of the window itself, which looks again once the window manager has said that the
  // frame changed; the widget's own frame geometry follows only with the next move.
  QMargins margins = windowHandle() != nullptr
                         ? windowHandle()->frameMargins()
                         : QMargins(geometry().left() - frameGeometry().left(),
                                    geometry().top() - frameGeometry().top(),
                                    frameGeometry().right() - geometry().right(),
                                    frameGeometry().bottom() - geometry().bottom());
  if (margins.isNull() && announced_frame_) margins = *announced_frame_;
  const auto sane = [](int m) { return std::clamp(m, 0, 256); };
  return {sane(margins.left()), sane(margins.top()), sane(margins.right()), sane(margins.bottom())};
}

QPoint TForm::CentredFramePosition() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return FramePosition();
  // The client size is fixed: the size Qt reports while the window is being framed can be a
  // passing one. The frame is what the window manager gave so far (nothing before framing).
  const QMargins margins = FrameMargins();
  const QSize outer = minimumSize().grownBy(margins);
  const QRect area = screen->geometry();
  return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
          area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

QPoint TForm::FramePosition() const {
  const QMargins margins = FrameMargins();
  return geometry().topLeft() - QPoint(margins.left(), margins.top());
}

bool TForm::Centre() {
  const QPoint target = CentredFramePosition();
  if (FramePosition() == target) return false;
  // move() places the frame by the frame Qt knows of (none before the window is mapped); the
  // client area goes inside the frame this window's manager said it would draw.
  const QPoint known_frame = geometry().topLeft() - pos();
  const QMargins frame = FrameMargins();
  move(target + QPoint(frame.left(), frame.top()) - known_frame);
  return true;
}

bool TForm::Framed() const {
  const QMargins margins = FrameMargins();
  return margins.top() > 0 || margins.left() > 0;
}

void TForm::Place(bool ask_again) {
  if (placement_ != Placement::Placing) return;
  if (Framed() && FramePosition() == CentredFramePosition()) {
    placement_ = Placement::Placed;
    place_check_.stop();
    return;
  }
  if (placing_.elapsed() > kPlacingMilliseconds || corrections_ >= kMostCorrections) {
    placement_ = Placement::Placed;  // placed as well as this window manager lets it
    place_check_.stop();
    return;
  }
  if (Centre()) {
    ++corrections_;
  } else if (ask_again && windowHandle() != nullptr) {
    // Centred as far as Qt knows, but not known to be framed: asked once more, which changes
    // nothing where it is true.
    windowHandle()->setFramePosition(CentredFramePosition());
  }
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placement_ != Placement::NotShown || event->spontaneous()) return;
  // Centred when first shown, by the frame as far as it is known, and placed again while the
  // window manager frames it (see event()).
  placement_ = Placement::Placing;
  placing_.start();
  // Asked while the window is not yet mapped: the window manager then frames it where it stays.
  announced_frame_ = AskFrameExtents(this, kFrameAnswerWait);
  Centre();
  if (announced_frame_) {
    placement_ = Placement::Placed;
  } else {
    placing_checks_ = 0;
    place_check_.start(kPlaceCheckMilliseconds[0]);
  }
  if (active_control_ != nullptr) active_control_->setFocus(Qt::ActiveWindowFocusReason);
}

bool TForm::event(QEvent* event) {
  const bool result = QWidget::event(event);
  if (placement_ == Placement::Placing &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    Place(false);
  }
  return result;
}

}  // namespace widgets
