// The tool on a real terminal: message lines placed, wrapped and scrolled as the user sees
// them, in colour, with the terminal handed back unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/run_binary.h"
#include "harness/tmux_pane.h"

namespace pixpage::testing {
namespace {

// 55 bytes of ASCII, one cell each. On an 80-column row it just fits from column 26 (26 + 55 - 1 =
// 80); from column 27 only 54 cells are left and the final "." no longer fits. The cases below are
// built on these numbers, so a changed text moves their columns and their substr(0, 54) splits.
const std::string kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";
// 19 bytes, so column 62 is the last start that fits in 80 columns (62 + 19 - 1 = 80).
const std::string kEmpty = "Inga filer funna!!!";
const std::string kOneName = "A.GIF\r\n";

constexpr int kDefault = -1;  // the terminal's default colour (SGR 39 / 49)
// Differs from kDefault and from every SGR colour number, so a Line that leaves its colours out
// has only its text and place checked.
constexpr int kUnchecked = 0;

// Rows and columns count from 1, as in the cursor escapes of the setup commands. Give at most one
// Line per row: a second one would replace the first in the expected screen.
struct Line {
  int row;
  int column;
  std::string text;
  int foreground = kUnchecked;  // SGR number the text's first cell must show
  int background = kUnchecked;
};

struct TerminalCase {
  const char* name;
  int width;
  int height;
  std::string list;         // bytes of giffar.txt
  std::string setup;        // shell commands before the tool: the cursor and what is on screen
  std::string command;      // how the pane runs the tool, $PIXPAGE being its path
  std::string after;        // shell commands after the tool
  std::vector<Line> lines;  // every non-blank row of the screen afterwards
  std::pair<int, int> cursor;
  std::string redirected = "";  // what out.txt must hold, when the command writes it
  bool record_bytes = false;    // read the bytes the tool sends to the terminal
};

// The SGR colours in effect at each cell of a `capture-pane -e` screen.
struct CellColour {
  int foreground = kDefault;
  int background = kDefault;
};

// Replays the escapes from row 1 on, because a colour set on one row stays in effect on the next
// until something changes it. One byte counts as one column, so this holds for ASCII text only.
CellColour colour_at(const std::vector<std::string>& rows, int row, int column) {
  CellColour colour;
  for (int r = 1; r <= row; ++r) {
    const std::string& text = rows[static_cast<std::size_t>(r - 1)];
    int col = 1;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
        // The first of these letters ends the sequence. Only 'm' changes colours; the others are
        // skipped without advancing the column.
        const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmr", i + 2);
        if (end == std::string::npos) break;
        if (text[end] == 'm') {
          std::stringstream params(text.substr(i + 2, end - i - 2));
          for (std::string p; std::getline(params, p, ';');) {
            // An empty parameter counts as 0, a reset: "\x1b[;93;40m" clears both colours, then
            // sets foreground 93 and background 40.
            const int n = p.empty() ? 0 : std::stoi(p);
            if (n == 0) colour = {};
            if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) colour.foreground = n;
            if (n == 39) colour.foreground = kDefault;
            if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) colour.background = n;
            if (n == 49) colour.background = kDefault;
          }
        }
        i = end + 1;
        continue;
      }
      // Tested before the column advances, so escapes directly in front of the cell have already
      // taken effect.
      if (r == row && col == column) return colour;
      ++col;
      ++i;
    }
  }
  // Reached when the captured row ends before the column. The failure is not fatal, and the caller
  // goes on with the last colour in effect.
  ADD_FAILURE() << "no cell at row " << row << " column " << column;
  return colour;
}

std::string script_for(const TerminalCase& c) {
  std::string script = "PIXPAGE='" PIXPAGE_BINARY "'\n";
  script += "stty -g > stty.before\n";
  script += c.setup + "\n";
  // Holds the tool back until the test has started recording; otherwise its first bytes could be
  // missed.
  if (c.record_bytes) script += "touch ready\nwhile [ ! -e go ]; do sleep 0.02; done\n";
  script += c.command + "\n";
  script += "stty -g > stty.after\n";
  script += c.after + "\n";
  // "done" comes last, so whoever sees it also finds stty.after written and the after commands
  // finished. The sleep then keeps the pane alive, with no prompt drawn, while the test reads its
  // screen.
  script += "touch done\nexec sleep 600\n";
  return script;
}

TEST(Terminal, MessageLinesOnTheScreen) {
  const std::optional<std::filesystem::path> tmux = find_program("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed; the terminal tests need it";

  // Keeps its quotes, so the pane's shell expands the variable and a path with spaces stays one
  // word.
  const std::string tool = "\"$PIXPAGE\"";
  // clang-format off
  const std::vector<TerminalCase> cases = {
      {"80x25, cursor on row 25 behind a marker", 80, 25, "",
       "printf '\\033[25;1HMARKER'", tool, "",
       {{23, 7, kEmpty, kDefault, kDefault}, {25, 1, "MARKER"}}, {24, 1}},
      {"closing message from column 26 stays on the row", 80, 25, kOneName,
       "printf '\\033[10;26H'", tool, "",
       {{10, 26, kClosing, 93, 40}}, {11, 1}},
      {"closing message from column 27 starts the next row", 80, 25, kOneName,
       "printf '\\033[10;27H'", tool, "",
       {{11, 1, kClosing, 93, 40}}, {12, 1}},
      {"empty-list message from column 62 stays on the row", 80, 25, "",
       "printf '\\033[10;62H'", tool, "",
       {{10, 62, kEmpty}}, {11, 1}},
      {"empty-list message from column 63 starts the next row", 80, 25, "",
       "printf '\\033[10;63H'", tool, "",
       {{11, 1, kEmpty}}, {12, 1}},
      {"40 columns: 40 bytes, then 15", 40, 25, kOneName,
       "printf '\\033[5;1H'", tool, "",
       {{5, 1, kClosing.substr(0, 40), 93, 40}, {6, 1, kClosing.substr(40), 93, 40}}, {7, 1}},
      {"yellow, then the terminal's own attributes for what follows", 80, 25, kOneName,
       "printf '\\033[3;1H'", tool, "printf AFTER",
       {{3, 1, kClosing, 93, 40}, {4, 1, "AFTER", kDefault, kDefault}}, {4, 6}},
      {"TERM=dumb: a plain line, wrapped by the terminal itself", 80, 25, kOneName,
       "printf '\\033[10;27H'", "TERM=dumb " + tool, "",
       {{10, 27, kClosing.substr(0, 54), kDefault, kDefault}, {11, 1, "."}}, {12, 1},
       "", true},
      {"background job: no cursor query, a plain line in colour", 80, 25, kOneName,
       "printf '\\033[10;27H'", "{ set -m; " + tool + " & wait; set +m; } 2>/dev/null", "",
       {{10, 27, kClosing.substr(0, 54), 93, 40}, {11, 1, "."}}, {12, 1}},
      {"redirected output with the terminal as standard input", 80, 25, kOneName,
       "printf '\\033[10;27H'", tool + " > out.txt", "",
       {}, {10, 27}, kClosing + "\r\n"},
  };
  // clang-format on

  // The panes run side by side; each has its own directory and its own tmux server.
  std::vector<std::unique_ptr<TempDir>> dirs;
  // Declared after dirs and so destroyed first: no pane outlives the directory it runs in.
  std::vector<std::unique_ptr<TmuxPane>> panes;
  for (const TerminalCase& c : cases) {
    dirs.push_back(std::make_unique<TempDir>());
    // The list must be in place before the pane is created, since its script may start the tool
    // right away.
    dirs.back()->write("giffar.txt", c.list);
    panes.push_back(
        std::make_unique<TmuxPane>(*tmux, dirs.back()->path(), c.width, c.height, script_for(c)));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].record_bytes) continue;
    ASSERT_TRUE(panes[i]->wait_for("ready")) << cases[i].name;
    // Must stand between "ready" and "go", while the script waits and the tool has not yet run.
    panes[i]->record_output(dirs[i]->path() / "bytes");
    dirs[i]->write("go", "");
  }

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TerminalCase& c = cases[i];
    const TempDir& dir = *dirs[i];
    const TmuxPane& pane = *panes[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());

    // Rows without a Line stay empty here, so stray output anywhere on the screen fails the
    // comparison.
    std::vector<std::string> expected(static_cast<std::size_t>(c.height));
    for (const Line& line : c.lines) {
      expected[static_cast<std::size_t>(line.row - 1)] =
          std::string(static_cast<std::size_t>(line.column - 1), ' ') + line.text;
      std::string& row = expected[static_cast<std::size_t>(line.row - 1)];
      // Trailing blanks are dropped: the first 40 bytes of kClosing end in a space, so that row is
      // expected with 39. For an all-blank row npos + 1 wraps to 0 and the whole row is erased.
      row.erase(row.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(pane.screen(), expected);
    EXPECT_EQ(pane.cursor(), c.cursor);

    const std::vector<std::string> coloured = pane.screen(true);
    for (const Line& line : c.lines) {
      const CellColour colour = colour_at(coloured, line.row, line.column);
      if (line.foreground != kUnchecked) {
        EXPECT_EQ(colour.foreground, line.foreground) << "row " << line.row;
      }
      if (line.background != kUnchecked) {
        EXPECT_EQ(colour.background, line.background) << "row " << line.row;
      }
    }

    EXPECT_EQ(dir.read("stty.after"), dir.read("stty.before")) << "terminal settings changed";
    if (!c.redirected.empty()) {
      EXPECT_EQ(dir.read("out.txt"), c.redirected);
    }
    if (c.record_bytes) {
      // The pane's copy of the output can lag behind the tool's exit.
      const std::string line_end = c.redirected.empty() ? "\r\n" : "";
      std::string bytes;
      // Up to 100 tries 20 ms apart, about two seconds, ending early once the line end has
      // arrived.
      for (int tries = 0; tries < 100; ++tries) {
        bytes = dir.exists("bytes") ? dir.read("bytes") : "";
        if (line_end.empty() || bytes.find(line_end) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << ::testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace pixpage::testing
