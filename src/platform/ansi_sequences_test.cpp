#include "platform/ansi_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixpage::platform {
namespace {

TEST(AnsiSequences, ColoursOfTheCgaPalette) {
  struct Case {
    int foreground;
    int background;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {7, 0, "\x1b[0;37;40m"},  {14, 0, "\x1b[0;93;40m"}, {0, 0, "\x1b[0;30;40m"},
      {1, 0, "\x1b[0;34;40m"},  {4, 0, "\x1b[0;31;40m"},  {6, 0, "\x1b[0;33;40m"},
      {8, 0, "\x1b[0;90;40m"},  {9, 0, "\x1b[0;94;40m"},  {12, 0, "\x1b[0;91;40m"},
      {15, 1, "\x1b[0;97;44m"}, {3, 7, "\x1b[0;36;47m"},  {7, 14, "\x1b[0;37;103m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
    EXPECT_EQ(select_colours(c.foreground, c.background), c.expected);
  }
}

TEST(AnsiSequences, CursorResetAndQuery) {
  EXPECT_EQ(place_cursor(24, 1), "\x1b[24;1H");
  EXPECT_EQ(place_cursor(1, 80), "\x1b[1;80H");
  EXPECT_EQ(reset_attributes(), "\x1b[0m");
  EXPECT_EQ(cursor_position_query(), "\x1b[6n");
}

TEST(AnsiSequences, ScrollingLeavesTheRowsBelowAlone) {
  // Region 1..T, line feed on its bottom row, region back to the full screen.
  EXPECT_EQ(scroll_rows_up(24), "\x1b[1;24r\x1b[24;1H\n\x1b[r");
  EXPECT_EQ(scroll_rows_up(2), "\x1b[1;2r\x1b[2;1H\n\x1b[r");
  // A one-row band is erased instead: no region of one row, no line feed.
  EXPECT_EQ(scroll_rows_up(1), "\x1b[1;1H\x1b[2K");
}

TEST(AnsiSequences, FindsTheCursorReportAnywhere) {
  struct Case {
    std::string input;
    std::optional<CursorReport> expected;
  };
  const std::vector<Case> cases = {
      {"\x1b[25;7R", CursorReport{25, 7}},
      {"abc\x1b[3;81R", CursorReport{3, 81}},          // keys typed before the query
      {"\x1b[A\x1b[12;40Rxyz", CursorReport{12, 40}},  // an arrow key first, bytes after
      {"\x1b\x1b[1;1R", CursorReport{1, 1}},
      {"\x1b[9999;9999R", CursorReport{9999, 9999}},
      {"", std::nullopt},
      {"\x1b[25;7", std::nullopt},  // not complete yet
      {"\x1b[;7R", std::nullopt},
      {"\x1b[25R", std::nullopt},
      {"\x1b[0;0R", std::nullopt},
      {"\x1b[123456;1R", std::nullopt},
      {"[25;7R", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const std::optional<CursorReport> found = find_cursor_report(c.input);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
      EXPECT_EQ(found->row, c.expected->row);
      EXPECT_EQ(found->column, c.expected->column);
    }
  }
}

}  // namespace
}  // namespace pixpage::platform
