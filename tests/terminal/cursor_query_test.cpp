// The tool on a terminal that the test itself plays: it sees the cursor query, answers it in
// time, late or not at all, types keys before, during and after the run, reads every byte the
// tool sends, and looks at what is left in the terminal's input for the shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/played_terminal.h"
#include "harness/run_binary.h"
#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

const std::string kQuery = "\x1b[6n";
const std::string kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";

// What the test, as the terminal and its user, does during one run.
struct Play {
  std::string typed_before_start;  // already waiting when the tool starts
  std::optional<std::string> answer;
  std::string answer_once_shown;  // the answer waits until the tool has sent this
  std::string typed_during_run;   // typed while the tool is stopped in the middle of its run
};

struct PtyRun {
  std::string output;
  std::string left;  // what the shell would read next
  termios after{};
  bool finished = false;
  bool stopped_in_run = false;
};

// Runs the tool in `dir` on a pseudo-terminal of `size`, its controlling terminal, that
// answers only as `play` says. What is left of the input afterwards is what the shell reads.
PtyRun run_on_pty(const std::filesystem::path& dir, winsize size, const Play& play) {
  PtyRun run;
  // Raw output bytes make the expected strings plain: no CR added before each LF.
  termios modes = fresh_terminal_modes();
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  PlayedTerminal terminal(size.ws_row > 0 ? size.ws_row : 25, size.ws_col > 0 ? size.ws_col : 80,
                          std::nullopt);
  // The tool starts once the test has typed what is to be waiting for it.
  terminal.start(
      {"/bin/sh", "-c", "while [ ! -e go ]; do sleep 0.01; done; exec \"$0\"", PIXPAGE_BINARY}, dir,
      modes, size);
  if (!play.typed_before_start.empty()) {
    terminal.type(play.typed_before_start);
    // On the terminal's side the keys arrive a moment later; the tool starts once they did.
    // Line editing counts the complete lines alone; the rest came with them.
    const auto lines = static_cast<int>(play.typed_before_start.rfind('\n') + 1);
    EXPECT_TRUE(wait_until([&] { return terminal.input_waiting() >= lines; }));
  }
  write_file(dir / "go", "");

  bool answered = false;
  bool typed = false;
  run.finished = terminal.play_until(
      [&] {
        if (terminal.ended()) return true;
        const std::string& output = terminal.output();
        if (play.answer && !answered && output.find(kQuery) != std::string::npos &&
            output.find(play.answer_once_shown) != std::string::npos) {
          terminal.type(*play.answer);
          answered = true;
        }
        // The page is there once the run has begun. Stopped, the tool cannot end its run
        // before the keys are there; the closing message not yet sent shows that it had not.
        if (play.typed_during_run.empty() || typed ||
            !std::filesystem::exists(dir / "mygifs.htm")) {
          return false;
        }
        typed = true;
        terminal.signal(SIGSTOP);
        int stop = 0;
        if (::waitpid(terminal.pid(), &stop, WUNTRACED) != terminal.pid() || !WIFSTOPPED(stop)) {
          return true;
        }
        terminal.settle();
        run.stopped_in_run = terminal.output().find(kClosing) == std::string::npos;
        terminal.type(play.typed_during_run);
        terminal.signal(SIGCONT);
        return false;
      },
      std::chrono::seconds(20));
  run.finished = run.finished && terminal.ended();
  terminal.settle();
  run.output = terminal.output();
  run.after = terminal.modes();
  run.left = terminal.take_input();
  return run;
}

TEST(CursorQuery, AnswerSizeAndNoAnswer) {
  const std::string message = "Inga filer funna!!!";
  const std::string normal = "\x1b[0m";  // 7 on 0: the terminal's own colours
  const std::string scroll24 = "\x1b[1;24r\x1b[24;1H\n\x1b[r";
  const std::string scroll9 = "\x1b[1;9r\x1b[9;1H\n\x1b[r";
  struct Case {
    const char* name;
    winsize size;
    Play play;
    std::string expected;
    std::string left = "";
  };
  const std::vector<Case> cases = {
      {"no answer at all: a plain line, colours still set",
       {25, 80, 0, 0},
       {"", std::nullopt, "", ""},
       kQuery + normal + message + "\r\n"},
      {"answer behind keys typed meanwhile, which stay for the shell",
       {25, 80, 0, 0},
       {"", "ab\x1b[5;10R", "", ""},
       kQuery + normal + "\x1b[5;10H" + message + "\x1b[6;1H",
       "ab"},
      {"keys typed after the answer stay where they are",
       {25, 80, 0, 0},
       {"", "\x1b[5;10Rcd", "", ""},
       kQuery + normal + "\x1b[5;10H" + message + "\x1b[6;1H",
       "cd"},
      {"no size reported: 25 rows assumed",
       {0, 0, 0, 0},
       {"", "\x1b[25;1R", "", ""},
       kQuery + normal + scroll24 + "\x1b[24;1H" + message + scroll24 + "\x1b[24;1H"},
      {"the terminal's own size",
       {10, 40, 0, 0},
       {"", "\x1b[10;30R", "", ""},
       kQuery + normal + scroll9 + scroll9 + "\x1b[9;1H" + message + scroll9 + "\x1b[9;1H"},
      {"an answer after the deadline is taken out of the input, keys around it stay",
       {25, 80, 0, 0},
       {"", "ab\x1b[5;10Rcd", message + "\r\n", ""},
       kQuery + normal + message + "\r\n",
       "abcd"},
      {"an answer padded with zeros",
       {25, 80, 0, 0},
       {"", "\x1b[00005;00001R", "", ""},
       kQuery + normal + "\x1b[5;1H" + message + "\x1b[6;1H"},
      {"an answer of row 0, column 0 is taken out of the input; the line goes out plain",
       {25, 80, 0, 0},
       {"", "ab\x1b[0;0R", "", ""},
       kQuery + normal + message + "\r\n",
       "ab"},
      {"keys already waiting: no question that would take them, a plain line",
       {25, 80, 0, 0},
       {"ls\nx", "\x1b[5;10R", "", ""},
       "ls\nx" + normal + message + "\r\n",
       "ls\nx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("giffar.txt", "");
    const PtyRun run = run_on_pty(dir.path(), c.size, c.play);
    ASSERT_TRUE(run.finished) << ::testing::PrintToString(run.output);
    EXPECT_EQ(run.output, c.expected);
    EXPECT_EQ(run.left, c.left) << "the shell's input";
    // The tool's own modes for the query are gone again.
    EXPECT_TRUE(run.after.c_lflag & ICANON);
    EXPECT_TRUE(run.after.c_lflag & ECHO);
    EXPECT_FALSE(run.after.c_oflag & ONLCR);
  }
}

TEST(CursorQuery, ALineTypedDuringALongRunStaysForTheShell) {
  TempDir dir;
  std::string list;
  for (int i = 0; i < 200000; ++i) list += "A.GIF\r\n";
  dir.write("giffar.txt", list);
  const std::string typed = "echo TYPED-AHEAD\n";
  const PtyRun run = run_on_pty(dir.path(), {25, 80, 0, 0}, {"", "\x1b[5;10R", "", typed});
  ASSERT_TRUE(run.finished) << ::testing::PrintToString(run.output);
  ASSERT_TRUE(run.stopped_in_run) << "the run ended before the line was typed";
  // The cursor was asked for at the start, but the stop let the terminal echo the line typed
  // meanwhile: the answer is stale after the continue. With the line waiting in the input the
  // run cannot ask again, so its line goes out plain, where the terminal's cursor is.
  EXPECT_EQ(run.output.find("\x1b[5;10H"), std::string::npos)
      << ::testing::PrintToString(run.output);
  EXPECT_NE(run.output.find(typed + "\x1b[0;93;40m" + kClosing), std::string::npos)
      << ::testing::PrintToString(run.output);
  EXPECT_EQ(run.left, typed);
}

}  // namespace
}  // namespace pixpage::testing
