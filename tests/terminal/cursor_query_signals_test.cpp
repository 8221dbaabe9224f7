// A signal that arrives while the tool asks the terminal for its cursor: while it waits for the
// answer, or while the question cannot even be written, the terminal's output being stopped
// (Ctrl-S). The tool is ended by it, and the terminal has its modes as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "harness/child_process.h"
#include "harness/played_terminal.h"
#include "harness/run_binary.h"
#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

const std::string kQuery = "\x1b[6n";

struct Outcome {
  bool during_query = false;  // the signal came before the tool gave up waiting for the answer
  RunResult ended;
  termios after{};
};

// Runs the tool on a terminal of its own that never answers, and sends it `signal_number` as
// soon as its query has arrived; reads everything the tool writes until it is gone.
Outcome signal_during_query(const TempDir& dir, const termios& modes, int signal_number) {
  PlayedTerminal terminal(25, 80, std::nullopt);
  terminal.start({PIXPAGE_BINARY}, dir.path(), modes);
  bool sent = false;
  const bool ended = terminal.play_until(
      [&] {
        if (!sent && terminal.output().find(kQuery) != std::string::npos) {
          sent = ::kill(terminal.pid(), signal_number) == 0;
        }
        return terminal.ended();
      },
      std::chrono::seconds(20));
  if (!ended) terminal.signal(SIGKILL);  // only if a broken run still waits
  terminal.play_to_end();
  Outcome outcome;
  outcome.after = terminal.modes();
  outcome.ended = terminal.result().value_or(RunResult{});
  // The message line follows the query only once the wait for the answer is over.
  outcome.during_query = sent && terminal.output().find("Inga filer") == std::string::npos;
  return outcome;
}

TEST(CursorQuerySignals, TheTerminalIsHandedBackBeforeTheSignalEndsTheTool) {
  const termios modes = fresh_terminal_modes();
  for (const int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    dir.write("giffar.txt", "");
    // A loaded machine may let the wait end before the signal is sent: then try again.
    Outcome outcome;
    for (int attempt = 0; attempt < 5 && !outcome.during_query; ++attempt) {
      outcome = signal_during_query(dir, modes, signal_number);
    }
    ASSERT_TRUE(outcome.during_query) << "the signal never came during the query";
    EXPECT_EQ(outcome.ended.signal, signal_number);
    EXPECT_TRUE(same_modes(outcome.after, modes))
        << "ICANON " << ((outcome.after.c_lflag & ICANON) != 0) << ", ECHO "
        << ((outcome.after.c_lflag & ECHO) != 0);
  }
}

// The terminal's output stopped with Ctrl-S as a run starts: its question cannot be written, and
// a signal from elsewhere that would end it ends it within the question's deadline all the
// same, with the terminal's settings put back, as it ends `yes` on the same terminal.
TEST(CursorQuerySignals, AnEndingSignalEndsARunWhoseTerminalOutputIsStopped) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    dir.write("giffar.txt", "");
    // The shell's notice of the signal would wait for the output too.
    dir.write("script.sh",
              "exec 2>/dev/null; stty -g > before\n"
              "while [ ! -e go ]; do sleep 0.01; done\n'" PIXPAGE_BINARY
              "'; echo $? > status; stty -g > after\n");
    PlayedTerminal terminal(25, 80, std::chrono::milliseconds(0));
    terminal.start({"/bin/sh", "script.sh"}, dir.path());
    ASSERT_TRUE(terminal.play_until([&] { return dir.exists("before"); }));
    terminal.type("\x13");  // Ctrl-S
    dir.write("go", "");
    std::optional<pid_t> tool;
    ASSERT_TRUE(wait_until([&] {
      tool = descendant_running(terminal.pid(), PIXPAGE_BINARY);
      return tool.has_value();
    }));
    // At its question by now, the first thing it writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(*tool, signal_number), 0);
    const auto sent = std::chrono::steady_clock::now();
    const bool ended =
        terminal.play_until([&] { return dir.exists("status"); }, std::chrono::seconds(5));
    const auto took = std::chrono::steady_clock::now() - sent;
    terminal.type("\x11");  // Ctrl-Q, so that a run that did not end ends now
    ASSERT_TRUE(
        terminal.play_until([&] { return dir.exists("after") && !dir.read("after").empty(); }));
    EXPECT_TRUE(ended) << "still running 5 s after the signal";
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_EQ(dir.read("status"), std::to_string(128 + signal_number) + "\n");
    EXPECT_EQ(dir.read("after"), dir.read("before")) << "stty -g differs after the run";
    EXPECT_EQ(terminal.output().find("\x1b[6n"), std::string::npos) << "written while stopped";
  }
}

}  // namespace
}  // namespace pixpage::testing
