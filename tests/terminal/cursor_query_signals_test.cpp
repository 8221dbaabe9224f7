// A signal that arrives while the tool waits for the terminal's answer to its cursor query:
// the tool is ended by it, and the terminal has its modes as before. The test plays a
// terminal that never answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/played_terminal.h"
#include "support/run_binary.h"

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

}  // namespace
}  // namespace pixpage::testing
