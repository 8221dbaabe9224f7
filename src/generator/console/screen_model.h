// The screen as the message lines see it: geometry, text area and cursor, with no I/O. Each
// operation drives a screen sink so that the real screen matches the model. The colour a line
// is written in is the console's; which colour the screen shows is the sink's to know, as it is
// closest to the screen.
#pragma once

#include <optional>
#include <string_view>

#include "platform/screen_sink.h"

namespace pixpage {

struct ScreenGeometry {
  int width = 80;
  int height = 25;
};

// Counted from 1. The column may stand one beyond the width after a byte in the last column.
struct CursorPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CursorPosition&) const = default;
};

using platform::TextColour;

class ScreenModel {
 public:
  // `cursor` is where the terminal reported it at the start of the run; a cursor on the last
  // row is taken to the row above, and the text area then scrolls once when the screen is
  // first used. The first byte is always placed: keys typed while the run worked may have
  // been echoed at the terminal's cursor and moved it.
  ScreenModel(ScreenGeometry geometry, CursorPosition cursor);

  // Shows `text` at the cursor in `colour` and ends the line. The sink's cursor is left where
  // the line end put the model's.
  void write_line(std::string_view text, TextColour colour, platform::ScreenSink& sink);
  // A use of the screen without a line, as a colour change is: the scroll owed from the start
  // comes now. The text already shown stays as it is.
  void use(platform::ScreenSink& sink);

  const ScreenGeometry& geometry() const { return geometry_; }
  CursorPosition cursor() const { return cursor_; }
  // The bottom row of the text area: every row but the last. 0 on a one-row screen, which then
  // has no room for a message line.
  int text_bottom() const { return geometry_.height - 1; }

 private:
  // True when the line end scrolled the text area.
  bool end_line(platform::ScreenSink& sink);
  void scroll(platform::ScreenSink& sink);
  void show_cursor(platform::ScreenSink& sink);

  ScreenGeometry geometry_;
  CursorPosition cursor_;
  bool used_ = false;
  bool scroll_on_first_use_ = false;
  // Where the sink's cursor stands now, as far as the model drove it; unknown until placed.
  std::optional<CursorPosition> shown_cursor_;
};

}  // namespace pixpage
