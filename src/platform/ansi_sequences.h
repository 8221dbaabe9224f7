// The ECMA-48 control sequences the screen console sends, built as plain strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixpage::platform {

// Resets every attribute and sets both colours of the 16-colour CGA palette:
// ESC[0;FG;BGm, with CGA 7 as 37, CGA 14 as 93 (bright yellow, not bold brown) and 0 as 40.
std::string select_colours(int foreground, int background);

// Places the cursor at a 1-based row and column (ESC[row;colH); clears a pending wrap.
std::string place_cursor(int row, int column);

// Moves rows 1..bottom_row up by one row and leaves every row below as it was. The cursor is
// left at an unspecified place: place it afterwards. The new blank row takes the current
// background on a terminal with background-colour erase.
std::string scroll_rows_up(int bottom_row);

// Hands the terminal's attributes back to its defaults (ESC[0m).
std::string_view reset_attributes();

// Asks for the cursor position (ESC[6n); the terminal answers ESC[row;colR.
std::string_view cursor_position_query();

struct CursorReport {
  int row = 0;
  int column = 0;
};

// Finds a cursor position report anywhere in `input`, which may hold keys typed before it.
std::optional<CursorReport> find_cursor_report(std::string_view input);

}  // namespace pixpage::platform
