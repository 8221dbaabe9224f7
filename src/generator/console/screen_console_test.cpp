#include "generator/console/screen_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/driver.h"
#include "support/recording_screen.h"

namespace pixpage {
namespace {

// A terminal that says what the test sets and records each write of the control sequences.
class FakeTerminal final : public platform::Terminal {
  testing::RecordingScreen screen_;

 public:
  bool plain = false;  // takes no control sequence, as with TERM=dumb
  platform::TerminalSize reported_size{25, 80};
  std::optional<platform::CursorReport> cursor = platform::CursorReport{10, 26};
  std::vector<std::string>& writes = screen_.writes;
  int starts = 0;

  // What recheck() tells, once: the screen as it is by the time of the output.
  std::optional<platform::ScreenStart> changed;
  int holds = 0;
  int restores = 0;

  platform::ScreenStart start() override {
    ++starts;
    screen_.set_plain(plain);
    if (plain) return {};
    return {reported_size, cursor};
  }
  void hold() override { ++holds; }
  std::optional<platform::ScreenStart> recheck() override {
    hold();
    return std::exchange(changed, std::nullopt);
  }
  platform::ScreenSink& sink() override { return screen_; }
  bool can_wait() const override { return true; }
  void wait_for_key(std::chrono::milliseconds) override {}
  void restore_input() override {}
  void restore() override { ++restores; }
};

const std::string kClosing(kClosingMessage);
const std::string kEmpty(kEmptyListMessage);

// The closing path of the run.
void closing_run(ScreenConsole& console) {
  console.set_colour(kYellow);
  console.write_line(kClosingMessage);
  console.set_colour(kLightGrey);
}

// What the terminal's restore at the end of the run sends of the screen: the terminal's own
// colours, where anything else still shows.
void restore_colours(platform::Terminal& terminal) {
  terminal.sink().reset_colour();
  terminal.sink().flush();
}

// The line is one write: its colour, its text and the terminal's own colours again, so that
// nothing another program writes in between takes the line's colour.
TEST(ScreenConsole, TheLineIsOneWriteThatEndsInTheTerminalsOwnColours) {
  FakeTerminal terminal;
  {
    ScreenConsole console(terminal);
    EXPECT_EQ(terminal.starts, 0) << "nothing is asked before the start of the run";
    console.start();
    EXPECT_EQ(terminal.starts, 1);
    EXPECT_TRUE(terminal.writes.empty()) << "the start writes nothing";
    closing_run(console);
    EXPECT_EQ(terminal.restores, 0) << "the end of the run restores the terminal, not the console";
  }
  EXPECT_EQ(terminal.starts, 1) << "the terminal is asked once";
  EXPECT_EQ(terminal.holds, 3) << "held for each step";
  // Back at 7 on 0, the terminal shows its own colours: nothing is left to reset.
  EXPECT_EQ(terminal.writes, (std::vector<std::string>{"\x1b[0;93;40m\x1b[10;26H" + kClosing +
                                                       "\x1b[11;1H\x1b[0m"}));
}

// The line left no colour set, so the end of the run writes nothing to the screen.
TEST(ScreenConsole, TheEndWritesNothingAfterTheLine) {
  FakeTerminal terminal;
  ScreenConsole console(terminal);
  console.set_colour(kYellow);
  console.write_line(kClosingMessage);
  const std::size_t writes = terminal.writes.size();
  restore_colours(terminal);
  EXPECT_EQ(terminal.writes.size(), writes) << "the end of the run wrote to the screen";
}

TEST(ScreenConsole, CursorOnTheLastRowOfAScreenOfUnknownSize) {
  FakeTerminal terminal;
  terminal.reported_size = {0, 0};
  terminal.cursor = platform::CursorReport{25, 7};
  ScreenConsole console(terminal);
  console.write_line(kEmptyListMessage);
  const std::string scroll = "\x1b[1;24r\x1b[24;1H\n\x1b[r";
  ASSERT_EQ(terminal.writes.size(), 1u);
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
  const std::vector<Case> cases = {
      {"no control sequences", true, std::nullopt, {kClosing + "\r\n"}, {kEmpty + "\r\n"}},
      {"no answer to the cursor query",
       false,
       std::nullopt,
       // The line end, which scrolls at the foot of the screen, in the terminal's own colours.
       {"\x1b[0;93;40m" + kClosing + "\x1b[0m\r\n"},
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
      restore_colours(closing);
    }
    EXPECT_EQ(closing.writes, c.closing_writes);
    EXPECT_EQ(closing.starts, 1);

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

// The closing message goes out for the screen as the terminal tells it once the run holds it:
// asked only then when another run held the terminal at the start, or asked again after a resize.
TEST(ScreenConsole, TheScreenAsItIsWhenTheMessageIsWritten) {
  const std::string scroll11 = "\x1b[1;11r\x1b[11;1H\n\x1b[r";
  struct Case {
    const char* name;
    std::optional<platform::CursorReport> at_start;
    platform::ScreenStart at_message;
    std::vector<std::string> writes;
  };
  const std::vector<Case> cases = {
      {"another run held the terminal at the start",
       std::nullopt,
       {{25, 80}, platform::CursorReport{10, 26}},
       {"\x1b[0;93;40m\x1b[10;26H" + kClosing + "\x1b[11;1H\x1b[0m"}},
      {"narrowed to 40 columns: 40 bytes, then 15",
       platform::CursorReport{10, 26},
       {{25, 40}, platform::CursorReport{10, 1}},
       {"\x1b[0;93;40m\x1b[10;1H" + kClosing.substr(0, 40) + "\x1b[11;1H" + kClosing.substr(40) +
        "\x1b[12;1H\x1b[0m"}},
      {"down to 12 rows with the cursor on the last: the text area of 11 rows scrolls first",
       platform::CursorReport{10, 26},
       {{12, 80}, platform::CursorReport{12, 5}},
       {"\x1b[0m" + scroll11 + "\x1b[0;93;40m\x1b[11;5H" + kClosing + "\x1b[0m" + scroll11 +
        "\x1b[11;1H"}},
      {"no answer to the question after the resize: a plain line in colour",
       platform::CursorReport{10, 26},
       {{25, 40}, std::nullopt},
       {"\x1b[0;93;40m" + kClosing + "\x1b[0m\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    terminal.cursor = c.at_start;
    ScreenConsole console(terminal);
    console.start();
    terminal.changed = c.at_message;
    closing_run(console);
    EXPECT_EQ(terminal.writes, c.writes);
  }
}

TEST(ScreenConsole, RestoresOnlyWhatItChanged) {
  FakeTerminal unused;
  {
    ScreenConsole console(unused);
    restore_colours(unused);
  }
  EXPECT_TRUE(unused.writes.empty());
  EXPECT_EQ(unused.starts, 0);

  FakeTerminal twice;
  {
    ScreenConsole console(twice);
    console.set_colour(kYellow);
    console.write_line("a");
    restore_colours(twice);
    restore_colours(twice);
    // After a reset the next line sets its colour again.
    console.write_line("b");
  }
  EXPECT_EQ(twice.writes, (std::vector<std::string>{"\x1b[0;93;40m\x1b[10;26Ha\x1b[11;1H\x1b[0m",
                                                    "\x1b[0;93;40mb\x1b[12;1H\x1b[0m"}));
}

TEST(ScreenConsole, GeometryDefaults) {
  struct Case {
    platform::TerminalSize size;
    ScreenGeometry expected;
  };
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
