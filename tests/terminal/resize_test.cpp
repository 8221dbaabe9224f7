// A terminal resized while the tool runs: the closing message goes out for the terminal as it is
// when the message is written. The test plays the terminal; the tool is stopped in the middle of
// its run, the terminal (and so its model) takes its new size, and the tool goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "harness/played_terminal.h"
#include "harness/run_binary.h"

namespace pixpage::testing {
namespace {

const std::string kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";

struct Size {
  int rows;
  int columns;
};

struct ResizeCase {
  const char* name;
  Size before;
  Size after;
  std::string setup;  // printed before the tool starts: where the cursor stands
  // Rows of the screen (1-based) as the model shows them at the end; the others are blank.
  std::vector<std::pair<int, std::string>> rows;
  std::pair<int, int> cursor;
};

TEST(Resize, TheMessageIsWrittenForTheNewSize) {
  const std::string blanks26(26, ' ');
  const std::vector<ResizeCase> cases = {
      {"80 to 40 columns: 40 bytes, then 15, and the cursor below both",
       {25, 80},
       {25, 40},
       "\\033[10;1H",
       {{10, kClosing.substr(0, 40)}, {11, kClosing.substr(40)}},
       {12, 1}},
      {"40 to 100 columns: from column 27 the message now fits on the cursor's row",
       {25, 40},
       {25, 100},
       "\\033[10;27H",
       {{10, blanks26 + kClosing}},
       {11, 1}},
      // The terminal keeps its bottom rows: the cursor, on the last row before, is on the last
      // row after.
      {"25 to 12 rows with the cursor on the last: the 11 rows above it scroll, the last stays",
       {25, 80},
       {12, 80},
       "\\033[25;1HMARKER",
       {{10, "      " + kClosing}, {12, "MARKER"}},
       {11, 1}},
  };
  std::string list;
  for (int i = 0; i < 200000; ++i) list += "A.GIF\r\n";
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("giffar.txt", list);
    PlayedTerminal terminal(c.before.rows, c.before.columns);
    terminal.start({"/bin/sh", "-c", "printf '" + c.setup + "'; exec '" PIXPAGE_BINARY "'"},
                   dir.path());
    // The page is there once the run has begun, and the cursor was asked for at its start.
    ASSERT_TRUE(terminal.play_until([&] { return dir.exists("mygifs.htm"); }));
    terminal.signal(SIGSTOP);
    int stop = 0;
    ASSERT_EQ(::waitpid(terminal.pid(), &stop, WUNTRACED), terminal.pid());
    ASSERT_TRUE(WIFSTOPPED(stop));
    terminal.settle();
    ASSERT_EQ(terminal.output().find(kClosing), std::string::npos)
        << "the run had ended before the resize";
    ASSERT_NE(terminal.output().find("\x1b[6n"), std::string::npos) << "not asked at the start";
    terminal.resize(c.after.rows, c.after.columns);
    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.play_to_end());
    EXPECT_EQ(terminal.result()->exit_status, 0);

    std::vector<std::string> expected(static_cast<std::size_t>(c.after.rows));
    for (const auto& [row, text] : c.rows) {
      std::string& shown = expected[static_cast<std::size_t>(row - 1)];
      shown = text;
      shown.erase(shown.find_last_not_of(' ') + 1);
    }
    EXPECT_EQ(terminal.model().screen(), expected) << ::testing::PrintToString(terminal.output());
    EXPECT_EQ(terminal.model().cursor(), c.cursor);
  }
}

}  // namespace
}  // namespace pixpage::testing
