// The ECMA-48 control sequences of the screen: the screen operations as the bytes a terminal
// takes, and the cursor position report it sends back.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/screen_sink.h"
#include "platform/terminal.h"

namespace pixpage::platform {

// Enough for a message line with its sequences on a screen of ordinary width; a longer one
// goes out in more than one write.
inline constexpr std::size_t kAnsiBufferSize = 512;

// Collects the sequences and bytes of the screen operations in one buffer of its own and
// hands them on in one write at each flush.
class AnsiScreen : public ScreenSink {
 public:
  // ESC[row;colH; it also clears a pending wrap.
  void place_cursor(int row, int column) override;
  // ESC[0;FG;BGm, with CGA 14 as 93 (bright yellow, not bold brown) and 0 as 40; the normal pair
  // as the terminal's default colours (ESC[0m); nothing when the terminal shows it already.
  void set_colour(TextColour colour) override;
  void put_bytes(std::string_view bytes) override;
  // A scroll region of rows 1..bottom_row, a line feed on its bottom row, the region back to
  // the whole screen. Terminals that paint a new row in the current background (xterm, tmux)
  // get the default colours for it first.
  void scroll_up(int bottom_row) override;
  // The text and CR LF, the line end in the default colours.
  void put_line(std::string_view text) override;
  // ESC[0m, unless the colours are the default ones already or none was sent.
  void reset_colour() override;
  void flush() override;

  // A terminal that takes no control sequence at all (TERM unset, empty or dumb): only the
  // text of lines reaches it.
  void set_plain(bool plain) { plain_ = plain; }

 protected:
  ~AnsiScreen() override = default;
  // Hands bytes to the terminal in one write; what cannot be written is dropped.
  virtual void emit(std::string_view bytes) = 0;

 private:
  void append(std::string_view bytes);
  // Sends `colour`, unless the terminal shows it already.
  void send_colour(TextColour colour);
  // Before a control that may bring in or erase a row: the terminal's own colours.
  void own_colours_for_painting();

  std::array<char, kAnsiBufferSize> buffer_{};
  std::size_t used_ = 0;
  bool plain_ = false;
  // What the terminal was last sent (at first nobody knows): the one record of the colours the
  // terminal shows.
  std::optional<TextColour> sent_;
};

// Whether a terminal of this TERM value takes control sequences; `term` is null when unset.
bool takes_control_sequences(const char* term);

// Asks for the cursor position (ESC[6n); the terminal answers ESC[row;colR.
std::string_view cursor_position_query();

// The most digits a number of a cursor position report may have: terminals pad with zeros.
inline constexpr std::size_t kLongestReportNumber = 16;
// The longest a cursor position report can be: ESC [ digits ; digits R.
inline constexpr std::size_t kLongestCursorReport = 4 + 2 * kLongestReportNumber;
// The largest row or column a terminal can have (its size is told in 16 bits).
inline constexpr int kLargestPlace = 65535;

struct TrailingReport {
  // nullopt for an answer whose row or column cannot be placed (0, or beyond kLargestPlace):
  // the answer all the same, but the cursor stays unknown.
  std::optional<CursorReport> report;
  std::size_t length = 0;  // of its bytes, the last ones of the input
};

// A cursor position report that ends `input`, which may hold keys typed before it.
std::optional<TrailingReport> cursor_report_at_end(std::string_view input);

}  // namespace pixpage::platform
