/*
 * Compares the exact writes of ScreenConsole on a recording terminal that reports its cursor,
 * gives no answer, or takes no control sequence. A test sets the fake's fields before the console
 * first starts, since the answer is taken only once. The writes are compared one by one, so how
 * the output is grouped counts as well as its bytes. Where the console lives in an inner block,
 * its destructor's restore() is checked too.
 */
#include "generator/screen_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/driver.h"
#include "support/recording_screen.h"

namespace pixpage {
namespace {

// A terminal that says what the test sets and records each write of the control sequences.
class FakeTerminal final : public platform::Terminal {
  // Declared before `writes`, which binds to a member of it during construction.
  testing::RecordingScreen screen_;

 public:
  bool plain = false;  // takes no control sequence, as with TERM=dumb
  platform::TerminalSize reported_size{25, 80};
  // Row first, then column: the first line starts at \x1b[10;26H.
  std::optional<platform::CursorReport> cursor = platform::CursorReport{10, 26};
  std::vector<std::string>& writes = screen_.writes;
  int starts = 0;

  platform::ScreenStart start() override {
    ++starts;
    screen_.set_plain(plain);
    // An empty answer has no cursor, so the console builds no screen model.
    if (plain) return {};
    return {reported_size, cursor};
  }
  platform::ScreenSink& sink() override { return screen_; }
  void hand_back() override { ++hand_backs; }
  int hand_backs = 0;
};

const std::string kClosing(kClosingMessage);
const std::string kEmpty(kEmptyListMessage);

// The closing path of the run, then the end of the run.
void closing_run(ScreenConsole& console) {
  console.set_colour(kYellow);
  console.write_line(kClosingMessage);
  console.set_colour(kLightGrey);
  console.restore();
}

TEST(ScreenConsole, EachStepIsOneWriteAndTheEndResetsTheAttributes) {
  FakeTerminal terminal;
  {
    ScreenConsole console(terminal);
    EXPECT_EQ(terminal.starts, 0) << "nothing is asked before the start of the run";
    console.start();
    EXPECT_EQ(terminal.starts, 1);
    EXPECT_TRUE(terminal.writes.empty()) << "the start writes nothing";
    closing_run(console);
    // Checked inside the block, because the destructor hands the terminal back once more.
    EXPECT_EQ(terminal.hand_backs, 1) << "the end of the run hands the terminal back";
  }
  EXPECT_EQ(terminal.starts, 1) << "the terminal is asked once";
  // Back at 7 on 0, the terminal shows its own colours: nothing is left to reset.
  EXPECT_EQ(terminal.writes,
            (std::vector<std::string>{"\x1b[0;93;40m", "\x1b[10;26H" + kClosing + "\x1b[11;1H",
                                      "\x1b[0m"}));
}

// Before the return prompt the terminal's input is given back, but the prompt still shows in
// the run's colours; only the end of the run resets them.
TEST(ScreenConsole, ReleasingTheInputKeepsTheColours) {
  FakeTerminal terminal;
  ScreenConsole console(terminal);
  console.set_colour(kYellow);
  console.write_line(kClosingMessage);
  const std::size_t writes = terminal.writes.size();
  console.release_input();
  EXPECT_EQ(terminal.hand_backs, 1);
  EXPECT_EQ(terminal.writes.size(), writes) << "releasing the input wrote to the screen";
  console.restore();
  EXPECT_EQ(terminal.hand_backs, 2);
  EXPECT_EQ(terminal.writes.back(), "\x1b[0m");
}

TEST(ScreenConsole, CursorOnTheLastRowOfAScreenOfUnknownSize) {
  FakeTerminal terminal;
  terminal.reported_size = {0, 0};
  // With no size reported the screen counts as 25 rows, so this is the last row, which is never
  // written. The model moves the cursor to row 24 and scrolls once before the text.
  terminal.cursor = platform::CursorReport{25, 7};
  ScreenConsole console(terminal);
  console.write_line(kEmptyListMessage);
  // Makes rows 1 to 24 the scroll region, moves them up with a line feed on row 24, and lifts the
  // region. The cursor has to be placed again after it.
  const std::string scroll = "\x1b[1;24r\x1b[24;1H\n\x1b[r";
  ASSERT_EQ(terminal.writes.size(), 1u);
  // The first scroll makes room for the line; the second is its line end on the bottom text row.
  EXPECT_EQ(terminal.writes[0], "\x1b[0m" + scroll + "\x1b[24;7H" + kEmpty + scroll + "\x1b[24;1H");
}

TEST(ScreenConsole, PlainLinesWhenTheTerminalCannotBeAddressed) {
  struct Case {
    const char* name;
    bool plain;
    std::optional<platform::CursorReport> cursor;
    std::vector<std::string> closing_writes;
    std::vector<std::string> empty_list_writes;
  };
  // Without a cursor answer, a colour change is a write of its own, while a first line with no
  // colour change before it carries \x1b[0m in the same write as its text.
  const std::vector<Case> cases = {
      {"no control sequences", true, std::nullopt, {kClosing + "\r\n"}, {kEmpty + "\r\n"}},
      {"no answer to the cursor query",
       false,
       std::nullopt,
       {"\x1b[0;93;40m", kClosing + "\r\n", "\x1b[0m"},
       {"\x1b[0m" + kEmpty + "\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal closing;
    closing.plain = c.plain;
    closing.cursor = c.cursor;
    {
      ScreenConsole console(closing);
      closing_run(console);
    }
    EXPECT_EQ(closing.writes, c.closing_writes);
    EXPECT_EQ(closing.starts, 1);

    // A fresh terminal, so that the writes and shown colour of the closing run do not count here.
    FakeTerminal empty;
    empty.plain = c.plain;
    empty.cursor = c.cursor;
    {
      ScreenConsole console(empty);
      console.write_line(kEmptyListMessage);
    }
    EXPECT_EQ(empty.writes, c.empty_list_writes);
  }
}

TEST(ScreenConsole, RestoresOnlyWhatItChanged) {
  // Destroying an unused console finds no colour to reset and does not start the terminal.
  FakeTerminal unused;
  { ScreenConsole console(unused); }
  EXPECT_TRUE(unused.writes.empty());
  EXPECT_EQ(unused.starts, 0);

  FakeTerminal twice;
  {
    ScreenConsole console(twice);
    console.set_colour(kYellow);
    console.write_line("a");
    console.restore();
    console.restore();
    // After a reset the next line sets its colour again.
    console.write_line("b");
  }
  // "b" needs no cursor placement: the line end of "a" left the cursor at row 11, column 1, and a
  // reset changes only the colour. The second restore() in a row writes nothing.
  EXPECT_EQ(twice.writes,
            (std::vector<std::string>{"\x1b[0;93;40m", "\x1b[10;26Ha\x1b[11;1H", "\x1b[0m",
                                      "\x1b[0;93;40mb\x1b[12;1H", "\x1b[0m"}));
  // Two calls and the destructor.
  EXPECT_EQ(twice.hand_backs, 3) << "each restore hands the terminal back";
}

TEST(ScreenConsole, GeometryDefaults) {
  struct Case {
    platform::TerminalSize size;
    ScreenGeometry expected;
  };
  // Sizes are rows then columns, geometries width then height: {50, 0} is 50 rows with the columns
  // unsaid, hence 80 by 50.
  for (const Case& c : std::vector<Case>{
           {{0, 0}, {80, 25}}, {{0, 40}, {40, 25}}, {{50, 0}, {80, 50}}, {{2, 132}, {132, 2}}}) {
    SCOPED_TRACE(::testing::Message() << c.size.rows << "x" << c.size.columns);
    const ScreenGeometry g = geometry_of(c.size);
    EXPECT_EQ(g.width, c.expected.width);
    EXPECT_EQ(g.height, c.expected.height);
  }
}

}  // namespace
}  // namespace pixpage
