// The console screen as the screen console drives it: a handful of operations that each real
// console (control sequences on a terminal, cells of a Windows console) carries out its own way.
#pragma once

#include <string_view>

namespace pixpage::platform {

// Numbers of the 16-colour CGA text-mode palette.
inline constexpr int kBlack = 0;
inline constexpr int kLightGrey = 7;
inline constexpr int kYellow = 14;

struct TextColour {
  int foreground;
  int background;
  bool operator==(const TextColour&) const = default;
};

// The console's normal pair, light grey on black: the colour of text at the start of a run,
// which a terminal shows in its own colours.
inline constexpr TextColour kNormalColour{kLightGrey, kBlack};

// Rows and columns count from 1.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;

  // Moves the cursor to a cell of the screen.
  virtual void place_cursor(int row, int column) = 0;
  // Text put afterwards shows in `colour`, until a row is painted in the console's own colours.
  virtual void set_colour(TextColour colour) = 0;
  // Printable bytes from the cursor on, all on the cursor's row and never past its last
  // column; the cursor ends up behind the last of them.
  virtual void put_bytes(std::string_view bytes) = 0;
  // Rows 1..bottom_row move up one row; a blank row comes in at `bottom_row`, and the rows below
  // it stay as they are. The cursor and the colour of text are unknown afterwards.
  virtual void scroll_up(int bottom_row) = 0;

  // For a cursor nobody knows: the text and a line end, placed, wrapped and scrolled by the
  // console itself.
  virtual void put_line(std::string_view text) = 0;

  // Rows that come in or are erased (by scroll_up, or by the line end of put_line at the foot
  // of the screen) take the console's own colours, not those set for text: on a light theme a
  // row in background 0 would be a black bar across the screen.
  // The console's own colours back, as they were before the run, for what is written to it past
  // the sink (a report, the shell after the run); nothing when no colour was set. The sink is
  // the one that knows which colours the console shows: those above it only say which they want.
  virtual void reset_colour() = 0;
  // Everything asked for so far reaches the screen.
  virtual void flush() = 0;
};

}  // namespace pixpage::platform
