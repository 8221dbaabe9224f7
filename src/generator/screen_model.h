// The screen as the message lines see it: geometry, text area, cursor and text colour, with no
// I/O. Each operation returns the terminal actions that make the real screen match the model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct TerminalAction {
  enum class Kind {
    kPlaceCursor,     // `cursor`
    kSetColour,       // `colour`, in full: foreground and background
    kPutBytes,        // `bytes`, printable, all on one row, never past the last column
    kScrollTextArea,  // rows 1..`bottom_row` move up one row; the cursor is unknown afterwards
  };
  Kind kind = Kind::kPutBytes;
  CursorPosition cursor{};
  TextColour colour{};
  std::string bytes;
  int bottom_row = 0;

  static TerminalAction place_cursor(CursorPosition at);
  static TerminalAction set_colour(TextColour colour);
  static TerminalAction put_bytes(std::string_view bytes);
  static TerminalAction scroll_text_area(int bottom_row);
  bool operator==(const TerminalAction&) const = default;
};

using TerminalActions = std::vector<TerminalAction>;

class ScreenModel {
 public:
  // `cursor` is where the terminal reported it; a cursor on the last row is taken to the row
  // above, and the text area then scrolls once when the screen is first used.
  ScreenModel(ScreenGeometry geometry, CursorPosition cursor);

  // Shows `text` at the cursor in the text colour and ends the line. The actions leave the
  // terminal's cursor where the line end put the model's.
  TerminalActions write_line(std::string_view text);
  // Changes the foreground; the background and the text already shown stay.
  TerminalActions set_colour(int foreground);

  // The terminal's attributes were reset outside the model; the next output sets them again.
  void forget_shown_colour() { shown_colour_.reset(); }

  const ScreenGeometry& geometry() const { return geometry_; }
  CursorPosition cursor() const { return cursor_; }
  TextColour colour() const { return colour_; }
  // The bottom row of the text area: every row but the last. 0 on a one-row screen, which then
  // has no room for a message line.
  int text_bottom() const { return geometry_.height - 1; }

 private:
  void first_use(TerminalActions& out);
  void end_line(TerminalActions& out);
  void put_byte(char byte, TerminalActions& out);
  void show_colour(TerminalActions& out);
  void show_cursor(TerminalActions& out);

  ScreenGeometry geometry_;
  CursorPosition cursor_;
  TextColour colour_;
  bool used_ = false;
  bool scroll_on_first_use_ = false;
  // What the terminal shows now, as far as the actions so far made it; unknown until set.
  std::optional<CursorPosition> shown_cursor_;
  std::optional<TextColour> shown_colour_;
};

}  // namespace pixpage
