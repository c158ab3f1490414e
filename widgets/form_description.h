// A form as data: the window's settings and every control with its place, text, tab order and
// the handler its event is bound to by name.
#pragma once

#include <span>
#include <string_view>

namespace widgets {

enum class ControlKind { StringGrid, Button, TrackBar, Edit, Label, Timer };

struct ControlDescription {
  ControlKind kind;
  std::string_view name = {};
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string_view text = {};     // caption or text, UTF-8
  int tab_order = -1;             // -1: not a tab stop
  std::string_view event = {};    // "OnClick", "OnChange" or "OnTimer"
  std::string_view handler = {};  // the handler's name, empty for none
  // Track bar
  int min = 0;
  int max = 0;
  int position = 0;
  // Timer
  bool enabled = true;
  int interval = 1000;
  // Label: the control it captions
  std::string_view focus_control = {};
  // String grid
  int default_col_width = 64;
  int default_row_height = 24;
  int grid_line_width = 1;
};

struct FormDescription {
  std::string_view name = {};
  std::string_view caption = {};
  int client_width = 0;
  int client_height = 0;
  std::string_view font_name = {};
  std::string_view fallback_font_name = {};  // where the first is not installed
  int font_pixel_height = 13;
  std::string_view on_create = {};       // handler name
  std::string_view active_control = {};  // focused when the form opens
  std::span<const ControlDescription> controls = {};
};

}  // namespace widgets
