/*
 * Drives ScreenModel against an in-memory terminal and checks which cells the text ends up in and
 * which operations the model sent to get it there. The simulated sink logs the drawing operations,
 * fails the running test on a forbidden one, and otherwise updates its grid, cursor and colour.
 * Some tests then compare rows and cells, others the log gathered since it was last taken. Rows
 * and columns count from 1, and the screen must have the geometry the model settled on, or the two
 * would disagree on where a line wraps.
 */
#include "generator/console/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pixpage {
namespace {

// The lengths decide the columns in the cases below. This text has 55 bytes, so on 80 columns it
// fits from column 26 at the latest (26 + 55 - 1 = 80); kEmpty has 19 and fits from column 62.
constexpr std::string_view kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";
constexpr std::string_view kEmpty = "Inga filer funna!!!";

// A terminal that carries out the sink's operations on a grid of cells and fails the test on
// any operation a real terminal would turn into a wrap or a scroll of its own, that touches
// the last row, or that puts bytes before the cursor was placed (the terminal's cursor may
// have moved since the start). It also notes each operation, for the tests of what is sent.
class SimulatedScreen final : public platform::ScreenSink {
 public:
  static constexpr TextColour kOwnColours{7, 0};

  struct Cell {
    char ch = ' ';
    TextColour colour{};
  };

  explicit SimulatedScreen(ScreenGeometry g) : g_(g), cells_(static_cast<std::size_t>(g.height)) {
    for (auto& row : cells_) row.assign(static_cast<std::size_t>(g.width), Cell{});
  }

  // Fills cells directly, past the log, the cursor and the checks, so that a test can mark the
  // last row, which put_bytes refuses. The text must fit in the row, as nothing here stops it at
  // the edge.
  void write(int row, int column, std::string_view text) {
    for (char ch : text) cell(row, column++).ch = ch;
  }

  std::string row_text(int row) const {
    std::string text;
    for (const Cell& c : cells_[static_cast<std::size_t>(row - 1)]) text.push_back(c.ch);
    return text;
  }

  Cell& cell(int row, int column) {
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }

  // The operations since the last call, in order.
  std::vector<std::string> take_log() { return std::exchange(log_, {}); }

  // The call is logged before it is checked, so a refused one still shows in the log. A failed
  // ASSERT returns from this function only: the model runs on, and the cursor here stays where it
  // was.
  void place_cursor(int row, int column) override {
    log_.push_back(cursor_op(row, column));
    ASSERT_GE(row, 1);
    ASSERT_LE(row, g_.height);
    ASSERT_GE(column, 1);
    ASSERT_LE(column, g_.width) << "a terminal cannot place the cursor there";
    cursor_ = CursorPosition{row, column};
  }

  void set_colour(TextColour colour) override {
    log_.push_back(colour_op(colour.foreground, colour.background));
    colour_ = colour;
  }

  void put_bytes(std::string_view bytes) override {
    log_.push_back(bytes_op(bytes));
    ASSERT_TRUE(cursor_.has_value()) << "bytes put at an unknown cursor";
    ASSERT_TRUE(colour_.has_value()) << "bytes put before a colour was set since the last scroll";
    ASSERT_LT(cursor_->row, g_.height) << "the last row was written";
    ASSERT_FALSE(bytes.empty());
    // A run may end exactly in the last column: 40 bytes from column 1 of 40 give 1 + 40 - 1 = 40.
    // The cursor then stands at 41, where even one more byte fails, so the model has to place it
    // first.
    ASSERT_LE(cursor_->column + static_cast<int>(bytes.size()) - 1, g_.width)
        << "the terminal would wrap on its own";
    for (char ch : bytes) cell(cursor_->row, cursor_->column++) = {ch, *colour_};
  }

  // The row that comes in takes the console's own colours, which the sink sees to.
  void scroll_up(int bottom_row) override {
    log_.push_back(scroll_op(bottom_row));
    ASSERT_GE(bottom_row, 1);
    ASSERT_LT(bottom_row, g_.height) << "the last row was scrolled";
    // Rows move up from the top down, so each is copied before it is overwritten. With a bottom
    // row of 24, rows 2 to 24 become 1 to 23, the old row 1 is lost and row 25 stays. With a
    // bottom row of 1 the loop does nothing and that row is just blanked.
    for (int r = 1; r < bottom_row; ++r) {
      cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
    }
    cells_[static_cast<std::size_t>(bottom_row - 1)].assign(static_cast<std::size_t>(g_.width),
                                                            Cell{' ', kOwnColours});
    // Forgetting both makes put_bytes fail unless the model places the cursor and sets the colour
    // again after a scroll.
    cursor_.reset();
    colour_.reset();
  }

  // The model places every byte itself and leaves the rest to the console.
  void put_line(std::string_view) override { ADD_FAILURE() << "a line left to the terminal"; }
  void reset_colour() override { ADD_FAILURE() << "colours reset by the model"; }
  void flush() override { ADD_FAILURE() << "flushed by the model"; }

  static std::string cursor_op(int row, int column) {
    return "cursor " + std::to_string(row) + ";" + std::to_string(column);
  }
  static std::string colour_op(int foreground, int background) {
    return "colour " + std::to_string(foreground) + "/" + std::to_string(background);
  }
  static std::string bytes_op(std::string_view bytes) { return "bytes " + std::string(bytes); }
  static std::string scroll_op(int bottom_row) { return "scroll " + std::to_string(bottom_row); }

 private:
  ScreenGeometry g_;
  std::vector<std::vector<Cell>> cells_;
  // Empty until the first placement and after a scroll; its column may be one past the width after
  // a full row.
  std::optional<CursorPosition> cursor_;
  std::optional<TextColour> colour_;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;
constexpr TextColour kNormal{7, 0};
constexpr TextColour kYellowText{14, 0};
// Short names for the functions that format the log, so that expected and logged entries cannot
// differ in wording.
constexpr auto cursor = SimulatedScreen::cursor_op;
constexpr auto colour = SimulatedScreen::colour_op;
constexpr auto bytes = SimulatedScreen::bytes_op;
constexpr auto scroll = SimulatedScreen::scroll_op;

// A stretch of text where it stands after the whole line, with the scroll at its end counted in:
// bytes put on row 24 that then scroll are expected on row 23.
struct Shown {
  int row;
  int column;
  std::string_view text;
};

struct PlacementCase {
  const char* name;
  ScreenGeometry geometry;
  CursorPosition start;  // as the terminal reports it
  std::string_view message;
  std::vector<Shown> shown;  // where the message's bytes must end up
  CursorPosition end;
};

// The text must fit, since resize would silently cut off what runs past the width.
std::string pad(int column, std::string_view text, int width) {
  std::string row(static_cast<std::size_t>(column - 1), ' ');
  row.append(text);
  row.resize(static_cast<std::size_t>(width), ' ');
  return row;
}

TEST(ScreenModel, PlacesTheMessageLine) {
  // The first case, traced: a cursor at 25;7 is taken to row 24 and a scroll is owed, which comes
  // first. The 19 bytes fit in the 74 columns left and go to 24;7. The line end is on the bottom
  // text row, so it scrolls again: the text rises to row 23 and the cursor ends at 24;1.
  const std::vector<PlacementCase> cases = {
      {"cursor on the last row", {80, 25}, {25, 7}, kEmpty, {{23, 7, kEmpty}}, {24, 1}},
      {"closing message fits from column 26",
       {80, 25},
       {10, 26},
       kClosing,
       {{10, 26, kClosing}},
       {11, 1}},
      {"closing message moves on from column 27",
       {80, 25},
       {10, 27},
       kClosing,
       {{11, 1, kClosing}},
       {12, 1}},
      {"empty-list message fits from column 62",
       {80, 25},
       {10, 62},
       kEmpty,
       {{10, 62, kEmpty}},
       {11, 1}},
      {"empty-list message moves on from column 63",
       {80, 25},
       {10, 63},
       kEmpty,
       {{11, 1, kEmpty}},
       {12, 1}},
      {"column beyond the width, as a pending wrap reports it",
       {80, 25},
       {10, 81},
       kEmpty,
       {{11, 1, kEmpty}},
       {12, 1}},
      {"40 columns from column 1: 40 bytes, then 15",
       {40, 25},
       {5, 1},
       kClosing,
       {{5, 1, kClosing.substr(0, 40)}, {6, 1, kClosing.substr(40)}},
       {7, 1}},
      {"40 columns from column 2: a line end first",
       {40, 25},
       {5, 2},
       kClosing,
       {{6, 1, kClosing.substr(0, 40)}, {7, 1, kClosing.substr(40)}},
       {8, 1}},
      {"bottom row of the text area scrolls it",
       {80, 25},
       {24, 1},
       kEmpty,
       {{23, 1, kEmpty}},
       {24, 1}},
      {"wrap on the bottom row scrolls between the two parts",
       {40, 25},
       {24, 1},
       kClosing,
       {{22, 1, kClosing.substr(0, 40)}, {23, 1, kClosing.substr(40)}},
       {24, 1}},
      {"line end first on the bottom row",
       {80, 25},
       {24, 30},
       kClosing,
       {{23, 1, kClosing}},
       {24, 1}},
      {"report below the screen counts as the last row",
       {80, 25},
       {40, 5},
       kEmpty,
       {{23, 5, kEmpty}},
       {24, 1}},
      {"three rows, cursor on the last", {80, 3}, {3, 1}, kEmpty, {{1, 1, kEmpty}}, {2, 1}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedScreen screen(c.geometry);
    const std::string marker = "MARKER";
    screen.write(c.geometry.height, 1, marker);
    ScreenModel model(c.geometry, c.start);
    model.write_line(c.message, kNormal, screen);
    // Starting from blank rows means that text on a row the case does not list fails too, not only
    // text missing from a listed one.
    std::vector<std::string> expected(static_cast<std::size_t>(c.geometry.height),
                                      std::string(static_cast<std::size_t>(c.geometry.width), ' '));
    for (const Shown& s : c.shown) {
      expected[static_cast<std::size_t>(s.row - 1)] = pad(s.column, s.text, c.geometry.width);
    }
    expected.back() = pad(1, marker, c.geometry.width);
    for (int row = 1; row <= c.geometry.height; ++row) {
      EXPECT_EQ(screen.row_text(row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }
    EXPECT_EQ(model.cursor(), c.end);
  }
}

TEST(ScreenModel, ScreensWithoutRoomNeverTouchTheLastRow) {
  struct Case {
    ScreenGeometry geometry;
    CursorPosition start;
  };
  for (const Case& c : std::vector<Case>{{{80, 1}, {1, 5}},
                                         {{80, 2}, {2, 5}},
                                         {{80, 2}, {1, 1}},
                                         {{1, 2}, {1, 1}},
                                         {{0, 0}, {0, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.geometry.width << "x" << c.geometry.height);
    ScreenModel model(c.geometry, c.start);
    // Built from the model's geometry, not the case's: the model raises 0x0 to 1x1, while a grid
    // of no rows would have no cell for the marker.
    SimulatedScreen screen(model.geometry());
    // One byte, because one of the screens is a single column wide.
    screen.write(model.geometry().height, 1, "M");
    model.use(screen);
    model.write_line(kClosing, kYellowText, screen);
    model.write_line(kEmpty, kNormal, screen);
    EXPECT_EQ(screen.row_text(model.geometry().height)[0], 'M');
    EXPECT_GE(model.cursor().row, 1);
    // A one-row screen has a text bottom of 0, yet the cursor still stands on row 1, hence the
    // lower limit of 1.
    EXPECT_LE(model.cursor().row, std::max(model.text_bottom(), 1));
  }
}

TEST(ScreenModel, OneLineOnlyAsTheTerminalNeedsIt) {
  SimulatedScreen wide({80, 25});
  ScreenModel fits({80, 25}, {10, 26});
  fits.write_line(kClosing, kNormal, wide);
  EXPECT_EQ(wide.take_log(), (Log{colour(7, 0), cursor(10, 26), bytes(kClosing), cursor(11, 1)}));
  SimulatedScreen narrow({40, 25});
  ScreenModel wraps({40, 25}, {5, 1});
  wraps.write_line(kClosing, kNormal, narrow);
  // After 40 bytes the model's column is 41, so the rest of the text needs a placement at 6;1.
  EXPECT_EQ(narrow.take_log(), (Log{colour(7, 0), cursor(5, 1), bytes(kClosing.substr(0, 40)),
                                    cursor(6, 1), bytes(kClosing.substr(40)), cursor(7, 1)}));
  // The second line starts where the first one left the terminal's cursor: no placement. Its
  // colour is said once a line; whether the terminal needs it again is the sink's to know.
  wraps.write_line("x", kNormal, narrow);
  EXPECT_EQ(narrow.take_log(), (Log{colour(7, 0), bytes("x"), cursor(8, 1)}));
}

// A colour change uses the screen, as a line does; the colour goes to the sink with the text it
// is for.
TEST(ScreenModel, FirstUseByAColourChangeScrollsOnce) {
  SimulatedScreen screen({80, 25});
  ScreenModel model({80, 25}, {25, 3});
  model.use(screen);
  EXPECT_EQ(screen.take_log(), (Log{scroll(24)}));
  model.use(screen);
  EXPECT_EQ(screen.take_log(), Log{});
  model.write_line("ab", kYellowText, screen);
  // No scroll comes before the text, as the one owed is already paid; the one after it belongs to
  // the line end on row 24.
  EXPECT_EQ(screen.take_log(),
            (Log{colour(14, 0), cursor(24, 3), bytes("ab"), scroll(24), cursor(24, 1)}));
}

TEST(ScreenModel, ColoursStayWithTheTextTheyWereWrittenIn) {
  SimulatedScreen screen({80, 25});
  ScreenModel model({80, 25}, {3, 1});
  model.write_line(kEmpty, kNormal, screen);
  model.use(screen);
  model.write_line(kClosing, kYellowText, screen);
  screen.take_log();
  model.use(screen);
  EXPECT_EQ(screen.take_log(), Log{}) << "a colour without text changes nothing on the screen";
  EXPECT_EQ(screen.cell(3, 1).colour, (TextColour{7, 0}));
  EXPECT_EQ(screen.cell(4, 1).colour, (TextColour{14, 0}));
  // Column 55 holds the last byte of the closing message, so the colour is checked at both ends of
  // the line.
  EXPECT_EQ(screen.cell(4, 55).colour, (TextColour{14, 0}));
}

}  // namespace
}  // namespace pixpage
