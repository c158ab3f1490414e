// A form: a fixed-size top-level window built from its description, with its handlers bound by
// name after every control has its stored settings, so loading fires no change handler.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/events.h"
#include "widgets/form_description.h"

namespace widgets {

class TForm : public QWidget {
  Q_OBJECT

 public:
  using HandlerTable = std::vector<std::pair<std::string_view, TNotifyEvent>>;

  TForm();

  // The control of that name; throws TuringError when there is none of that type.
  template <typename T>
  T* Control(std::string_view name) const {
    T* control = dynamic_cast<T*>(FindControl(name));
    if (control == nullptr) MissingControl(name);
    return control;
  }

 protected:
  // Creates the controls, sets their stored settings, binds the handlers, calls Loaded and then
  // the OnCreate handler.
  void Load(const FormDescription& description, const HandlerTable& handlers);
  // Runs once the controls exist and are bound, before OnCreate: the place to look them up.
  virtual void Loaded() {}

  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QObject* FindControl(std::string_view name) const;
  [[noreturn]] static void MissingControl(std::string_view name);
  static const TNotifyEvent& Handler(const HandlerTable& handlers, std::string_view name);
  QObject* Create(const ControlDescription& control);
  void Bind(const ControlDescription& control, QObject* object, const TNotifyEvent& handler);
  // The frame around the client area, as the window manager gave it so far, or as it said
  // beforehand it would (none without a window manager).
  QMargins FrameMargins() const;
  // The frame's top-left corner: where it stands, and where it goes for the window's outer
  // rectangle to stand centred on the primary screen, by the fixed client size.
  QPoint FramePosition() const;
  QPoint CentredFramePosition() const;
  // Moves the window there unless it stands there already; true if it moved it.
  bool Centre();
  // Whether the window manager has framed the window, as far as Qt knows.
  bool Framed() const;
  // While placing: done once the window is framed and stands centred, else centred again;
  // `ask_again` asks the window system once more where Qt believes it centred already.
  void Place(bool ask_again);

  // Placing the window when it is first shown. Where the window manager says beforehand what
  // frame it will draw, the window is placed by that frame once, before it is mapped, and
  // placing ends there: it appears where it stays, and every move from its first frame on (a
  // drag, the keyboard, another program) is the user's. Elsewhere it is placed by its frame
  // until the window manager has framed it and it stands where it was asked to; then placing
  // ends for good.
  enum class Placement { NotShown, Placing, Placed };

  std::vector<std::pair<std::string, QObject*>> controls_;
  // The frame the window manager said it would draw, asked before the window was first shown.
  std::optional<QMargins> announced_frame_;
  QWidget* active_control_ = nullptr;
  Placement placement_ = Placement::NotShown;
  QElapsedTimer placing_;  // since the window was first shown
  int corrections_ = 0;
  QTimer place_check_;
  std::size_t placing_checks_ = 0;
};

}  // namespace widgets
