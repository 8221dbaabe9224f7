// A signal that arrives while the tool waits for the terminal's answer to its cursor query:
// the tool is ended by it, and the terminal has its modes as before. The test plays a
// terminal that never answers.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/run_binary.h"

namespace pixpage::testing {
namespace {

const std::string kQuery = "\x1b[6n";

struct Outcome {
  bool during_query = false;  // the signal came before the tool gave up waiting for the answer
  RunResult ended;
  termios after{};
};

// Runs the tool on a terminal of its own and sends it `signal_number` as soon as its query
// has arrived; reads everything the tool writes until it is gone.
Outcome signal_during_query(const TempDir& dir, const termios& modes, int signal_number) {
  const TerminalChild child =
      start_on_terminal({PIXPAGE_BINARY}, dir.path(), {25, 80, 0, 0}, modes);
  std::string output;
  bool sent = false;
  for (;;) {
    pollfd ready{child.terminal, POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(child.terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the tool has closed the terminal
    output.append(buffer, static_cast<std::size_t>(n));
    if (!sent && output.find(kQuery) != std::string::npos) {
      sent = ::kill(child.pid, signal_number) == 0;
    }
  }
  Outcome outcome;
  ::tcgetattr(child.terminal, &outcome.after);
  ::kill(child.pid, SIGKILL);  // only if a broken run still waits
  outcome.ended = wait_for_child(child.pid);
  ::close(child.terminal);
  // The message line follows the query only once the wait for the answer is over.
  outcome.during_query = sent && output.find("Inga filer") == std::string::npos;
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
