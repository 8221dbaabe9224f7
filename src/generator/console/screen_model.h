// The screen as the message lines see it: geometry, text area, cursor and text colour, with no
// I/O. Each operation drives a screen sink so that the real screen matches the model; which
// colour the screen shows is the sink's to know, as it is closest to the screen.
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

// Numbers of the 16-colour CGA text-mode palette.
struct TextColour {
  int foreground = 7;
  int background = 0;
  bool operator==(const TextColour&) const = default;
};

class ScreenModel {
 public:
  // `cursor` is where the terminal reported it at the start of the run; a cursor on the last
  // row is taken to the row above, and the text area then scrolls once when the screen is
  // first used. The first byte is always placed: keys typed while the run worked may have
  // been echoed at the terminal's cursor and moved it. Text is shown in `colour`.
  ScreenModel(ScreenGeometry geometry, CursorPosition cursor, TextColour colour = {});

  // Shows `text` at the cursor in the text colour and ends the line. The sink's cursor is left
  // where the line end put the model's.
  void write_line(std::string_view text, platform::ScreenSink& sink);
  // Changes the foreground for the text written next; the background and the text already
  // shown stay. The sink gets the colour with that text.
  void set_colour(int foreground, platform::ScreenSink& sink);

  const ScreenGeometry& geometry() const { return geometry_; }
  CursorPosition cursor() const { return cursor_; }
  TextColour colour() const { return colour_; }
  // The bottom row of the text area: every row but the last. 0 on a one-row screen, which then
  // has no room for a message line.
  int text_bottom() const { return geometry_.height - 1; }

 private:
  void first_use(platform::ScreenSink& sink);
  void end_line(platform::ScreenSink& sink);
  void scroll(platform::ScreenSink& sink);
  void show_cursor(platform::ScreenSink& sink);

  ScreenGeometry geometry_;
  CursorPosition cursor_;
  TextColour colour_;
  bool used_ = false;
  bool scroll_on_first_use_ = false;
  // Where the sink's cursor stands now, as far as the model drove it; unknown until placed.
  std::optional<CursorPosition> shown_cursor_;
};

}  // namespace pixpage
