// The tool on a terminal that the test itself plays: it sees the cursor query, answers it in
// time, late or not at all, types keys before, during and after the run, reads every byte the
// tool sends, and looks at what is left in the terminal's input for the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/wait_until.h"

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

bool type(int master, const std::string& keys) {
  return ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

// Runs the tool in `dir` on a new pseudo-terminal of `size`, which is its controlling
// terminal. The test keeps the terminal open after the tool ends, as the shell would, to read
// what is left of its input.
PtyRun run_on_pty(const std::filesystem::path& dir, winsize size, const Play& play) {
  PtyRun run;
  // Raw output bytes make the expected strings plain: no CR added before each LF.
  termios modes = fresh_terminal_modes();
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // The tool starts once the test has typed what is to be waiting for it.
  const TerminalChild child = start_on_terminal(
      {"/bin/sh", "-c", "while [ ! -e go ]; do sleep 0.01; done; exec \"$0\"", PIXPAGE_BINARY}, dir,
      size, modes);
  const pid_t pid = child.pid;
  const int master = child.terminal;
  // The test's own hold on the terminal, as the shell's, so that its input outlives the tool.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(slave, 0);
  if (!play.typed_before_start.empty()) {
    type(master, play.typed_before_start);
    // On the terminal's side the keys arrive a moment later; the tool starts once they did.
    // Line editing counts the complete lines alone; the rest came with them.
    const auto lines = static_cast<int>(play.typed_before_start.rfind('\n') + 1);
    const bool arrived = wait_until([&] {
      int waiting = 0;
      return ::ioctl(slave, FIONREAD, &waiting) == 0 && waiting >= lines;
    });
    EXPECT_TRUE(arrived);
  }
  write_file(dir / "go", "");

  bool answered = false;
  bool typed = false;
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.finished = true;
      break;
    }
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 10) > 0) run.output += read_ready(master);
    if (play.answer && !answered && run.output.find(kQuery) != std::string::npos &&
        run.output.find(play.answer_once_shown) != std::string::npos) {
      answered = type(master, *play.answer);
    }
    // The page is there once the run has begun. Stopped, the tool cannot end its run before
    // the keys are there; the closing message not yet sent shows that it had not.
    if (play.typed_during_run.empty() || typed || !std::filesystem::exists(dir / "mygifs.htm")) {
      continue;
    }
    typed = true;
    ::kill(pid, SIGSTOP);
    int stop = 0;
    if (::waitpid(pid, &stop, WUNTRACED) != pid || !WIFSTOPPED(stop)) break;
    run.output += read_ready(master);
    run.stopped_in_run = run.output.find(kClosing) == std::string::npos;
    type(master, play.typed_during_run);
    ::kill(pid, SIGCONT);
  }
  if (!run.finished) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  run.output += read_ready(master);
  ::tcgetattr(slave, &run.after);
  run.left = take_terminal_input(slave);
  ::close(slave);
  ::close(master);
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
  // The cursor was asked for at the start: the closing message is placed where it said.
  EXPECT_NE(run.output.find("\x1b[5;10H" + kClosing), std::string::npos)
      << ::testing::PrintToString(run.output);
  EXPECT_EQ(run.left, typed);
}

}  // namespace
}  // namespace pixpage::testing
