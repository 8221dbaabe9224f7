#include "platform/ansi_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/recording_screen.h"

namespace pixpage::platform {
namespace {

using testing::RecordingScreen;

TEST(AnsiSequences, ColoursOfTheCgaPalette) {
  struct Case {
    int foreground;
    int background;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {7, 0, "\x1b[0m"},        {14, 0, "\x1b[0;93;40m"}, {0, 0, "\x1b[0;30;40m"},
      {1, 0, "\x1b[0;34;40m"},  {4, 0, "\x1b[0;31;40m"},  {6, 0, "\x1b[0;33;40m"},
      {8, 0, "\x1b[0;90;40m"},  {9, 0, "\x1b[0;94;40m"},  {12, 0, "\x1b[0;91;40m"},
      {15, 1, "\x1b[0;97;44m"}, {3, 7, "\x1b[0;36;47m"},  {7, 14, "\x1b[0;37;103m"},
      {7, 1, "\x1b[0;37;44m"},
  };
  RecordingScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background);
    screen.set_colour({c.foreground, c.background});
    EXPECT_EQ(screen.sent(), c.expected);
  }
}

TEST(AnsiSequences, CursorResetAndQuery) {
  RecordingScreen screen;
  screen.place_cursor(24, 1);
  EXPECT_EQ(screen.sent(), "\x1b[24;1H");
  screen.place_cursor(1, 80);
  EXPECT_EQ(screen.sent(), "\x1b[1;80H");
  // Before any colour was sent the terminal shows the colours it had: a reset leaves them.
  screen.reset_colour();
  EXPECT_EQ(screen.sent(), "");
  screen.set_colour({7, 0});
  EXPECT_EQ(screen.sent(), "\x1b[0m");
  // The defaults are sent once, until another colour was set.
  screen.reset_colour();
  screen.set_colour({7, 0});
  EXPECT_EQ(screen.sent(), "");
  screen.set_colour({14, 0});
  screen.set_colour({7, 0});
  EXPECT_EQ(screen.sent(), "\x1b[0;93;40m\x1b[0m");
  screen.set_colour({14, 0});
  screen.set_colour({14, 0});
  screen.reset_colour();
  screen.reset_colour();
  EXPECT_EQ(screen.sent(), "\x1b[0;93;40m\x1b[0m");
  EXPECT_EQ(cursor_position_query(), "\x1b[6n");
}

TEST(AnsiSequences, ScrollingLeavesTheRowsBelowAlone) {
  RecordingScreen screen;
  // Region 1..T, line feed on its bottom row, region back to the full screen; the colours
  // nobody knows yet are the terminal's own first.
  screen.scroll_up(24);
  EXPECT_EQ(screen.sent(), "\x1b[0m\x1b[1;24r\x1b[24;1H\n\x1b[r");
  screen.scroll_up(2);
  EXPECT_EQ(screen.sent(), "\x1b[1;2r\x1b[2;1H\n\x1b[r");
  // A one-row band is erased instead: no region of one row, no line feed.
  screen.scroll_up(1);
  EXPECT_EQ(screen.sent(), "\x1b[1;1H\x1b[2K");
}

// A row that comes in or is erased takes the terminal's own colours, whatever the text shows
// in: on a light theme, background 0 across a whole row is a black bar.
TEST(AnsiSequences, RowsThatComeInTakeTheTerminalsOwnColours) {
  const std::string yellow = "\x1b[0;93;40m";
  const std::string own = "\x1b[0m";
  RecordingScreen screen;
  screen.set_colour({14, 0});
  EXPECT_EQ(screen.sent(), yellow);
  screen.scroll_up(24);
  EXPECT_EQ(screen.sent(), own + "\x1b[1;24r\x1b[24;1H\n\x1b[r");
  // Text after a painted row sets its colour anew.
  screen.set_colour({14, 0});
  screen.put_bytes("ab");
  EXPECT_EQ(screen.sent(), yellow + "ab") << "the text's colour again";
  screen.scroll_up(1);
  EXPECT_EQ(screen.sent(), own + "\x1b[1;1H\x1b[2K");
  screen.set_colour({14, 0});
  screen.put_line("cd");
  EXPECT_EQ(screen.sent(), yellow + "cd" + own + "\r\n") << "the line end may scroll";
  screen.set_colour({7, 0});
  screen.put_line("ef");
  EXPECT_EQ(screen.sent(), "ef\r\n");
}

TEST(AnsiSequences, OneWritePerFlushAndEarlyWritesWhenTheBufferIsFull) {
  RecordingScreen screen;
  screen.set_colour({14, 0});
  screen.put_bytes("ab");
  screen.put_line("cd");
  EXPECT_TRUE(screen.writes.empty()) << "nothing goes out before the flush";
  screen.flush();
  EXPECT_EQ(screen.writes, std::vector<std::string>{"\x1b[0;93;40mab"
                                                    "cd\x1b[0m\r\n"});
  screen.flush();
  EXPECT_EQ(screen.writes.size(), 1u) << "an empty buffer is not written";
  screen.set_colour({7, 0});
  screen.writes.clear();

  // More than one buffer's worth: every byte arrives in order, no write is longer than the
  // buffer, and no control sequence is cut in two.
  std::string expected;
  const std::string text(kAnsiBufferSize - 3, 'x');
  screen.put_bytes(text);
  expected += text;
  for (int row = 1; row <= 60; ++row) {
    screen.place_cursor(row, 1);
    expected += "\x1b[" + std::to_string(row) + ";1H";
  }
  const std::string line(3 * kAnsiBufferSize, 'y');
  screen.put_line(line);
  expected += line + "\r\n";
  screen.flush();
  std::string all;
  for (const std::string& w : screen.writes) {
    EXPECT_LE(w.size(), kAnsiBufferSize);
    all += w;
  }
  EXPECT_EQ(all, expected);
  EXPECT_EQ(screen.writes[0], text) << "the placement after the text does not fit beside it";
}

TEST(AnsiSequences, APlainTerminalGetsTheTextOfLinesAlone) {
  RecordingScreen screen;
  screen.set_plain(true);
  screen.set_colour({14, 0});
  screen.place_cursor(3, 4);
  screen.scroll_up(24);
  screen.put_line("Inga filer funna!!!");
  screen.reset_colour();
  EXPECT_EQ(screen.sent(), "Inga filer funna!!!\r\n");
}

TEST(AnsiSequences, WhichTerminalsTakeControlSequences) {
  struct Case {
    const char* term;
    bool takes;
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, false}, {"", false}, {"dumb", false}, {"xterm", true}, {"screen", true}}) {
    SCOPED_TRACE(c.term == nullptr ? "unset" : c.term);
    EXPECT_EQ(takes_control_sequences(c.term), c.takes);
  }
}

// Any ESC [ digits ; digits R is the answer, so that none is left for the shell to read; the
// cursor is known only where its row and column can be placed.
TEST(AnsiSequences, FindsTheCursorReportThatEndsTheInput) {
  const std::string sixteen = "0000000000000005";
  struct Case {
    std::string input;
    bool answer;
    std::optional<CursorReport> cursor;
    std::size_t length = 0;
  };
  const std::vector<Case> cases = {
      {"\x1b[25;7R", true, CursorReport{25, 7}, 7},
      {"abc\x1b[3;81R", true, CursorReport{3, 81}, 7},       // keys typed before the query
      {"\x1b[A\x1b[12;40R", true, CursorReport{12, 40}, 8},  // an arrow key first
      {"\x1b\x1b[1;1R", true, CursorReport{1, 1}, 6},
      {"\x1b[9999;9999R", true, CursorReport{9999, 9999}, 12},
      {"\x1b[12345;1R", true, CursorReport{12345, 1}, 10},
      {"\x1b[65535;65535R", true, CursorReport{65535, 65535}, 14},
      {"\x1b[00005;00001R", true, CursorReport{5, 1}, 14},  // padded with zeros
      {"\x1b[" + sixteen + ";" + sixteen + "R", true, CursorReport{5, 5}, 36},
      {std::string(5000, 'k') + "\x1b[1;2R", true, CursorReport{1, 2}, 6},
      // Answers whose cursor cannot be placed.
      {"\x1b[0;0R", true, std::nullopt, 6},
      {"\x1b[0;5R", true, std::nullopt, 6},
      {"\x1b[123456;1R", true, std::nullopt, 11},
      {"\x1b[65536;1R", true, std::nullopt, 10},
      {"\x1b[9999999999999999;9999999999999999R", true, std::nullopt, 36},
      // No answer.
      {"", false, std::nullopt},
      {"\x1b[25;7", false, std::nullopt},    // not complete yet
      {"\x1b[25;7Rx", false, std::nullopt},  // the report was complete one byte earlier
      {"\x1b[;7R", false, std::nullopt},
      {"\x1b[25R", false, std::nullopt},
      {"\x1b[0" + sixteen + ";1R", false, std::nullopt},  // 17 digits
      {"[25;7R", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        ::testing::PrintToString(c.input.substr(c.input.size() > 40 ? c.input.size() - 40 : 0)));
    const std::optional<TrailingReport> found = cursor_report_at_end(c.input);
    ASSERT_EQ(found.has_value(), c.answer);
    if (!found) continue;
    EXPECT_EQ(found->length, c.length);
    ASSERT_EQ(found->report.has_value(), c.cursor.has_value());
    if (c.cursor) {
      EXPECT_EQ(found->report->row, c.cursor->row);
      EXPECT_EQ(found->report->column, c.cursor->column);
    }
  }
}

}  // namespace
}  // namespace pixpage::platform
