// pixpage.exe on a Windows console: Wine in a tmux pane, the pane being the console's screen
// buffer. Wine knows the screen only through what the console itself was told, so the cursor
// and the marker on the last row are set up from inside, by stage_console.exe, which then runs
// pixpage.exe in the same console.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/run_binary.h"
#include "harness/tmux_pane.h"
#include "harness/wait_until.h"
#include "harness/windows_build.h"

namespace pixpage::testing {
namespace {

const std::string kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";
const std::string kEmpty = "Inga filer funna!!!";
const std::string kOneName = "A.GIF\r\n";
const std::string kReportLine = "File not found in module PIXPAGE  at address 5049:0010";
const std::string kPromptLine = "Hit any key to return to system";
constexpr std::string_view kYellow = "\x1b[93m";  // attribute 14 as the pane shows it

// Whether `text` on `row` of a `capture-pane -e` screen begins in yellow. The pane names a
// colour only where it changes, maybe rows before; Wine shows attribute 7 as the default
// colour, so the last colour named before the text decides.
bool shows_yellow(const std::vector<std::string>& coloured, int row, const std::string& text) {
  std::string before;
  for (int r = 1; r < row; ++r) before += coloured[static_cast<std::size_t>(r - 1)] + "\n";
  const std::string& line = coloured[static_cast<std::size_t>(row - 1)];
  before += line.substr(0, line.find(text.substr(0, 5)));
  const std::size_t yellow = before.rfind(kYellow);
  if (yellow == std::string::npos) return false;
  for (const char* other : {"\x1b[39m", "\x1b[m", "\x1b[0m", "\x1b[37m"}) {
    const std::size_t found = before.rfind(other);
    if (found != std::string::npos && found > yellow) return false;
  }
  return true;
}

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

class WindowsConsole : public ::testing::TestWithParam<WindowsBuild> {
 protected:
  void SetUp() override {
    const std::optional<std::filesystem::path> found = find_program("tmux");
    if (!found) GTEST_SKIP() << "tmux is not installed; the console tests need it";
    tmux_ = *found;
  }

  // The pane's script: Wine first thing in the fresh pane, whose cursor it takes to be at the
  // top left; the status into a file, so that the screen stays as the console left it. The
  // shell catches the interrupt of a Ctrl-C typed at the console, and so outlives it.
  std::string script(const std::string& stage_options, const std::string& redirection = "") const {
    const WindowsBuild& build = GetParam();
    return "trap : INT; " + quoted(build.wine.string()) + " " +
           quoted(build.program("stage_console.exe")) + " " + stage_options + " " +
           quoted(build.program("pixpage.exe")) + " " + redirection +
           "; echo $? > status; touch done; exec sleep 600\n";
  }

  std::filesystem::path tmux_;
};

struct Line {
  int row;
  int column;
  std::string text;
  bool yellow = false;
};

struct ScreenCase {
  const char* name;
  int width;
  std::string list;
  std::string stage;  // stage_console's options
  std::vector<Line> lines;
  std::pair<int, int> cursor;
};

TEST_P(WindowsConsole, MessageLinesAsCellsOfTheWindow) {
  const std::vector<ScreenCase> cases = {
      {"cursor on the last row, behind a marker",
       80,
       "",
       "--cursor 25,7 --marker MARKER",
       {{23, 7, kEmpty}, {25, 1, "MARKER"}},
       {24, 1}},
      {"the band scrolls at the bottom of the text area",
       80,
       kOneName,
       "--cursor 24,27 --marker MARKER",
       {{23, 1, kClosing, true}, {25, 1, "MARKER"}},
       {24, 1}},
      {"closing message from column 26 stays on the row",
       80,
       kOneName,
       "--cursor 10,26",
       {{10, 26, kClosing, true}},
       {11, 1}},
      {"closing message from column 27 starts the next row",
       80,
       kOneName,
       "--cursor 10,27",
       {{11, 1, kClosing, true}},
       {12, 1}},
      {"empty-list message from column 62 stays on the row",
       80,
       "",
       "--cursor 10,62",
       {{10, 62, kEmpty}},
       {11, 1}},
      {"empty-list message from column 63 starts the next row",
       80,
       "",
       "--cursor 10,63",
       {{11, 1, kEmpty}},
       {12, 1}},
      {"40 columns: 40 bytes, then 15",
       40,
       kOneName,
       "--cursor 5,1",
       {{5, 1, kClosing.substr(0, 40), true}, {6, 1, kClosing.substr(40), true}},
       {7, 1}},
      {"yellow, then the text colour 7 for what follows",
       80,
       kOneName,
       "--cursor 3,1 --after AFTER",
       {{3, 1, kClosing, true}, {4, 1, "AFTER"}},
       {4, 6}},
  };
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<TmuxPane>> panes;
  for (const ScreenCase& c : cases) {
    dirs.push_back(std::make_unique<TempDir>());
    dirs.back()->write("giffar.txt", c.list);
    panes.push_back(
        std::make_unique<TmuxPane>(tmux_, dirs.back()->path(), c.width, 25, script(c.stage)));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ScreenCase& c = cases[i];
    const TmuxPane& pane = *panes[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());
    EXPECT_EQ(dirs[i]->read("status"), "0\n");

    std::vector<std::string> expected(25);
    for (const Line& line : c.lines) {
      std::string& row = expected[static_cast<std::size_t>(line.row - 1)];
      row = std::string(static_cast<std::size_t>(line.column - 1), ' ') + line.text;
      row.erase(row.find_last_not_of(' ') + 1);  // as the pane shows it
    }
    EXPECT_EQ(pane.screen(), expected);
    EXPECT_EQ(pane.cursor(), c.cursor);

    const std::vector<std::string> coloured = pane.screen(true);
    for (const Line& line : c.lines) {
      EXPECT_EQ(shows_yellow(coloured, line.row, line.text), line.yellow) << line.text;
    }
    // No control sequence reached the console as text, and the break checking is back.
    EXPECT_EQ(dirs[i]->read("mode.after"), dirs[i]->read("mode.before"));
  }
}

// A console coloured before the run, as a PowerShell console is white on blue: the message is
// yellow as always, and what is written after the run (by stage_console, as console text) has
// the console's own colours again.
TEST_P(WindowsConsole, AConsoleColouredBeforeTheRunHasItsColoursBackAfterIt) {
  TempDir dir;
  dir.write("giffar.txt", kOneName);
  const TmuxPane pane(tmux_, dir.path(), 80, 25, script("--cursor 3,1 --colour 1F --after AFTER"));
  ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());
  EXPECT_EQ(dir.read("status"), "0\n");
  EXPECT_EQ(pane.rows_in_use(), (std::vector<std::string>{"", "", kClosing, "AFTER"}));
  const std::vector<std::string> coloured = pane.screen(true);
  EXPECT_TRUE(shows_yellow(coloured, 3, kClosing));
  // Attribute 1F as the pane shows it: bright white on blue.
  const std::string before_after = coloured[3].substr(0, coloured[3].find("AFTER"));
  EXPECT_NE(before_after.find("\x1b[97m"), std::string::npos) << before_after;
  EXPECT_NE(before_after.find("\x1b[44m"), std::string::npos) << before_after;
}

// The return prompt: any key ends the wait, and the run ends with the failure's status.
// stage_console tells when the tool has switched the echo off, right before it waits.
TEST_P(WindowsConsole, ReturnPromptEndsWithAnyKey) {
  const std::vector<std::string> keys = {"x", "Enter", "Escape", "C-c"};
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<TmuxPane>> panes;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    dirs.push_back(std::make_unique<TempDir>());
    panes.push_back(std::make_unique<TmuxPane>(tmux_, dirs.back()->path(), 80, 25, script("")));
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const TmuxPane& pane = *panes[i];
    SCOPED_TRACE(keys[i]);
    ASSERT_TRUE(pane.wait_for("waiting")) << ::testing::PrintToString(pane.screen());
    EXPECT_FALSE(dirs[i]->exists("done"));
    pane.send(keys[i]);
    ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());
    EXPECT_EQ(dirs[i]->read("status"), "53\n");
    // Nothing echoed, and the line ended after the key.
    EXPECT_EQ(pane.rows_in_use(), (std::vector<std::string>{"", kReportLine, "", kPromptLine}));
    EXPECT_EQ(pane.cursor(), (std::pair<int, int>{5, 1}));
    EXPECT_EQ(dirs[i]->read("mode.after"), dirs[i]->read("mode.before"));
    EXPECT_FALSE(dirs[i]->exists("mygifs.htm"));
  }
}

// Keys typed before the tool even starts are thrown away; only one typed during the wait ends
// it. (The terminal echoes what is typed while no program reads the console: that "abc" is the
// terminal's, not the tool's.)
TEST_P(WindowsConsole, ReturnPromptIgnoresKeysTypedAhead) {
  TempDir dir;
  const TmuxPane pane(tmux_, dir.path(), 80, 25, script("--wait-for-go"));
  ASSERT_TRUE(pane.wait_for("ready"));
  pane.send("abc");
  ASSERT_TRUE(wait_until([&] { return pane.shows("abc"); }));
  dir.write("go", "");
  ASSERT_TRUE(pane.wait_for("waiting")) << ::testing::PrintToString(pane.screen());
  EXPECT_FALSE(dir.exists("done")) << "the keys typed ahead ended the wait";
  pane.send("x");
  ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());
  EXPECT_EQ(dir.read("status"), "53\n");
  EXPECT_EQ(pane.rows_in_use(), (std::vector<std::string>{"abc", kReportLine, "", kPromptLine}));
}

// A stream that is not the console (a file, the null device: a character device without a
// console mode) means no prompt and no wait; the report goes where standard output goes.
TEST_P(WindowsConsole, NoPromptWhenAStreamIsNotTheConsole) {
  struct Case {
    std::string redirection;
    std::vector<std::string> screen;
  };
  const std::vector<Case> cases{
      {"< /dev/null", {"", kReportLine}},
      {"> report", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    TempDir dir;
    const TmuxPane pane(tmux_, dir.path(), 80, 25, script("", c.redirection));
    ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());
    EXPECT_EQ(dir.read("status"), "53\n");
    EXPECT_EQ(pane.rows_in_use(), c.screen);
    if (c.screen.empty()) {
      EXPECT_EQ(dir.read("report"), "\r\n" + kReportLine + "\r\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, WindowsConsole, ::testing::ValuesIn(windows_builds()),
                         [](const auto&) { return std::string{"wine"}; });
// Without a Windows build there is nothing to run these against.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsConsole);

}  // namespace
}  // namespace pixpage::testing
