// The run on a terminal under the signals people send it from elsewhere: a throttle that stops
// and continues it (as cpulimit does), a SIGCONT that comes without a stop, and an alarm that
// its parent set before it started it. Its bounds count the time it was running and are never
// started anew by a signal; its waits set no timer of their own, so that the alarm keeps its
// time and its signal, and the terminal has its settings back when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/played_terminal.h"
#include "harness/run_binary.h"

namespace pixpage::testing {
namespace {

using std::chrono::milliseconds;

// What a loaded machine may add to a bound.
constexpr milliseconds kSlack{3000};

// The script's own clock, for how long the command W took: "ms" holds the milliseconds, and
// "status" its exit status as the shell tells it. Descriptor 3 is the terminal, which W reads
// with `<&3` instead of /dev/null.
std::string timed(const std::string& command, const std::string& meanwhile = "") {
  return "t0=$(date +%s%3N); " + command + " & W=$!\n" +
         (meanwhile.empty() ? "" : "(" + meanwhile + ") &\n") +
         "wait $W; echo $? > status; echo $(( $(date +%s%3N) - t0 )) > ms\n";
}

struct Timed {
  milliseconds took{};
  std::string status;
};

// Runs `script` (sh; P is the tool) on a played terminal in `dir` until it has written "done".
Timed run_timed(const TempDir& dir, const std::string& script) {
  dir.write("script.sh", "P='" PIXPAGE_BINARY "'\nexec 3<&0; stty -g > before\n" + script +
                             "stty -g > after; touch done\n");
  PlayedTerminal terminal(25, 80, milliseconds(0));
  terminal.start({"/bin/sh", "script.sh"}, dir.path());
  const bool done = terminal.play_until([&] { return dir.exists("done"); });
  EXPECT_TRUE(done) << "the run did not end: " << ::testing::PrintToString(terminal.output());
  if (!done) return {};
  EXPECT_EQ(dir.read("after"), dir.read("before")) << "stty -g differs after the run";
  return {milliseconds{std::stoll(dir.read("ms"))}, dir.read("status")};
}

// A flush that the system interrupts every time it is made is retried for 2 s and then is the
// page's failure; stops and continues on the way do not make it a retry for ever. The run holds
// the terminal meanwhile (it asked where the cursor is), so its handlers see every continue.
// Under a tracer the throttle begins once the run is under way, as with a throttle started by
// hand.
TEST(Signals, AFlushThatIsAlwaysInterruptedEndsUnderAThrottleOrContinues) {
  const auto strace = find_program("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* name;
    std::string meanwhile;  // beside the run, T its process
  };
  const std::vector<Case> cases = {
      {"throttled: stopped for 50 ms in every 250 ms",
       "while kill -STOP $T 2>/dev/null; do sleep 0.05; kill -CONT $T 2>/dev/null; sleep 0.2; "
       "done"},
      {"continued four times a second, never stopped",
       "while kill -CONT $T 2>/dev/null; do sleep 0.25; done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("giffar.txt", "a.gif\r\nb.gif\r\n");
    // The leak checker of a sanitized build does not work under a tracer.
    const std::string traced = "/usr/bin/env ASAN_OPTIONS=detect_leaks=0 '" + strace->string() +
                               "' -qq -o /dev/null -e trace=fdatasync -e "
                               "inject=fdatasync:error=EINTR \"$P\"";
    // From the page's open on: by then the run holds the terminal.
    const Timed run = run_timed(dir, timed(traced,
                                           "while [ ! -e mygifs.htm ]; do sleep 0.01; done; "
                                           "read -r T _ < /proc/$W/task/$W/children; " +
                                               c.meanwhile));
    EXPECT_EQ(run.status, "75\n") << "Path/File access error";
    EXPECT_LT(run.took, milliseconds(2000) + kSlack);
  }
}

// An alarm that the run inherited ends it when it is due, with its signal, while the run waits
// for a terminal that another program holds as at its return prompt (which the other waits set
// no timer for).
TEST(Signals, AnInheritedAlarmKeepsItsTimeAndItsSignal) {
  for (const char* tool : {"perl", "flock"}) {
    if (!find_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  struct Case {
    const char* name;
    std::string setup;
  };
  const std::vector<Case> cases = {
      {"waiting for a terminal that another program holds",
       "T=$(tty); flock \"$T\" sleep 30 & sleep 0.2; printf 'A.GIF\\r\\n' > giffar.txt\n"},
      {"at the return prompt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Timed run =
        run_timed(dir, c.setup + timed("perl -e 'alarm 2; exec @ARGV or exit 99' \"$P\" <&3"));
    EXPECT_EQ(run.status, std::to_string(128 + SIGALRM) + "\n");
    EXPECT_GE(run.took, milliseconds(1900));
    EXPECT_LT(run.took, milliseconds(2000) + kSlack);
  }
}

}  // namespace
}  // namespace pixpage::testing
