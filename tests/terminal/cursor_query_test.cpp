// The tool on a terminal that the test itself plays: it sees the cursor query, answers it or
// not, and reads every byte the tool sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace pixpage::testing {
namespace {

struct PtyRun {
  std::string output;
  termios after{};
  bool finished = false;
};

// Runs the tool in `dir` on a new pseudo-terminal of `size`, which is its controlling
// terminal. When the tool asks for the cursor, `answer` (if any) is typed back.
PtyRun run_on_pty(const std::filesystem::path& dir, winsize size,
                  const std::optional<std::string>& answer) {
  PtyRun run;
  // Raw output bytes make the expected strings plain: no CR added before each LF.
  termios modes = fresh_terminal_modes();
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  const TerminalChild child = start_on_terminal({PIXPAGE_BINARY}, dir, size, modes);
  const pid_t pid = child.pid;
  const int master = child.terminal;
  bool answered = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) {  // EIO once the tool has closed the terminal
      run.finished = true;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (answer && !answered && run.output.find("\x1b[6n") != std::string::npos) {
      answered =
          ::write(master, answer->data(), answer->size()) == static_cast<ssize_t>(answer->size());
    }
  }
  ::tcgetattr(master, &run.after);
  if (!run.finished) ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return run;
}

TEST(CursorQuery, AnswerSizeAndNoAnswer) {
  const std::string query = "\x1b[6n";
  const std::string grey = "\x1b[0;37;40m";
  const std::string message = "Inga filer funna!!!";
  const std::string reset = "\x1b[0m";
  const std::string scroll24 = "\x1b[1;24r\x1b[24;1H\n\x1b[r";
  const std::string scroll9 = "\x1b[1;9r\x1b[9;1H\n\x1b[r";
  struct Case {
    const char* name;
    winsize size;
    std::optional<std::string> answer;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no answer by the deadline: a plain line, colours still set",
       {25, 80, 0, 0},
       std::nullopt,
       query + grey + message + "\r\n" + reset},
      {"answer behind keys typed ahead",
       {25, 80, 0, 0},
       "ab\x1b[5;10R",
       query + grey + message + "\x1b[6;1H" + reset},
      {"no size reported: 25 rows assumed",
       {0, 0, 0, 0},
       "\x1b[25;1R",
       query + grey + scroll24 + "\x1b[24;1H" + message + scroll24 + "\x1b[24;1H" + reset},
      {"the terminal's own size",
       {10, 40, 0, 0},
       "\x1b[10;30R",
       query + grey + scroll9 + scroll9 + "\x1b[9;1H" + message + scroll9 + "\x1b[9;1H" + reset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("giffar.txt", "");
    const PtyRun run = run_on_pty(dir.path(), c.size, c.answer);
    ASSERT_TRUE(run.finished) << ::testing::PrintToString(run.output);
    EXPECT_EQ(run.output, c.expected);
    // The tool's own modes for the query are gone again.
    EXPECT_TRUE(run.after.c_lflag & ICANON);
    EXPECT_TRUE(run.after.c_lflag & ECHO);
    EXPECT_FALSE(run.after.c_oflag & ONLCR);
  }
}

}  // namespace
}  // namespace pixpage::testing
