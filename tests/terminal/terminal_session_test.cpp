// The terminal as one run's session with it, where its state could have more than one owner:
// a holder that never lets go, a standard output that reached the terminal through /dev/tty, a
// terminal whose path is hidden or may not be opened, and a signal to a run that lost the
// terminal to another's prompt. Each run's page is whole and its line shows; the terminal's
// modes and input are handed back as they were found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

using std::chrono::milliseconds;

const std::string kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";
const std::string kPrompt = "Hit any key to return to system";
const std::string kQuery = "\x1b[6n";
// How long a run waits for a terminal with no new holder (platform/terminal.h), and what a
// loaded machine may add to it.
constexpr milliseconds kPatience{5000};
constexpr milliseconds kSlack{3000};

int rows_showing(PlayedTerminal& terminal, const std::string& text) {
  int rows = 0;
  for (const std::string& row : terminal.model().screen()) {
    if (row.find(text) != std::string::npos) ++rows;
  }
  return rows;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The script's own clock, for how long a run took: "ms" holds the milliseconds.
const std::string kTimed =
    "t0=$(date +%s%3N); (cd late && \"$P\"); echo $(( $(date +%s%3N) - t0 )) > ms\n";

// The waiting run, timed, in the background as W while `meanwhile` runs beside it.
std::string timed_beside(const std::string& meanwhile) {
  return "t0=$(date +%s%3N); (cd late && exec \"$P\") & W=$!\n(" + meanwhile +
         ") &\nwait $W; echo $(( $(date +%s%3N) - t0 )) > ms\n";
}

// A holder that never lets the terminal go: the run that waits for it gives up once no new
// holder has come for the patience, writes its page and shows its line, and asks nothing. The
// patience counts the time the run was running: a throttle that stops it every few hundred
// milliseconds, or a SIGCONT that comes without a stop, does not start it anew.
TEST(TerminalSession, AWaitForAHolderThatNeverLetsGoEnds) {
  if (!find_program("flock")) GTEST_SKIP() << "flock (util-linux) is not installed";
  struct Case {
    const char* name;
    std::string script;  // P is the tool; late/ is the waiting run's folder, first/ another's
  };
  const std::string held_for_30s = "T=$(tty); flock \"$T\" sleep 30 & sleep 0.2\n";
  const std::vector<Case> cases = {
      {"a parent that holds the lock",
       "t0=$(date +%s%3N); (cd late && flock \"$(tty)\" \"$P\"); echo $(( $(date +%s%3N) - t0 )) > "
       "ms\n"},
      {"another program holds it for 30 s", held_for_30s + kTimed},
      {"a run stopped by SIGSTOP while it holds the terminal",
       "(cd first && exec \"$P\") & A=$!\n"
       "while [ ! -s first/mygifs.htm ]; do sleep 0.01; done; kill -STOP $A\n" +
           kTimed + "kill -CONT $A; wait $A\n"},
      {"the waiter throttled: stopped for 50 ms in every 250 ms",
       held_for_30s + timed_beside("while kill -STOP $W 2>/dev/null; do sleep 0.05; "
                                   "kill -CONT $W 2>/dev/null; sleep 0.2; done")},
      {"the waiter continued once a second, never stopped",
       held_for_30s + timed_beside("while kill -CONT $W 2>/dev/null; do sleep 1; done")},
  };
  const std::string list = picture_list(200);
  const std::string page = page_alone(list);
  const std::string long_list = picture_list(300000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const char* folder : {"late", "first"}) {
      std::filesystem::create_directory(dir.path() / folder);
    }
    dir.write("late/giffar.txt", list);
    dir.write("first/giffar.txt", long_list);
    dir.write("script.sh", "P='" PIXPAGE_BINARY "'\n" + c.script + "touch done\n");
    PlayedTerminal terminal(25, 80, milliseconds(10));
    terminal.start({"/bin/sh", "script.sh"}, dir.path());
    // Each case tells its own outcome.
    if (!terminal.play_until([&] { return dir.exists("done"); }, std::chrono::seconds(20))) {
      ADD_FAILURE() << "the wait did not end";
      continue;
    }
    terminal.play_to_end();
    const milliseconds took{std::stoll(dir.read("ms"))};
    EXPECT_GE(took, kPatience - milliseconds(500)) << "it did not wait";
    EXPECT_LT(took, kPatience + kSlack);
    EXPECT_EQ(dir.read("late/mygifs.htm"), page);
    EXPECT_GE(rows_showing(terminal, kClosing), 1) << ::testing::PrintToString(terminal.output());
  }
}

// A holder stopped by SIGSTOP (which no handler sees) and continued asks for the cursor again
// before its line: while it was stopped, another run wrote on the screen.
TEST(TerminalSession, AContinuedHolderAsksAgainBeforeItsLine) {
  TempDir dir;
  dir.write("giffar.txt", picture_list(300000));
  PlayedTerminal terminal(25, 80, milliseconds(0));
  terminal.start({PIXPAGE_BINARY}, dir.path());
  ASSERT_TRUE(terminal.play_until([&] {
    return dir.exists("mygifs.htm") && terminal.output().find(kQuery) != std::string::npos;
  }));
  terminal.signal(SIGSTOP);
  terminal.settle();
  ASSERT_EQ(terminal.output().find(kClosing), std::string::npos) << "the run ended before the stop";
  terminal.write_from_inside("\x1b[20;1HOTHER\r\n");
  terminal.settle();
  terminal.signal(SIGCONT);
  ASSERT_TRUE(terminal.play_to_end());
  EXPECT_EQ(count_of(terminal.output(), kQuery), 2u) << ::testing::PrintToString(terminal.output());
  const std::vector<std::string> screen = terminal.model().screen();
  EXPECT_EQ(screen[19], "OTHER");
  EXPECT_EQ(screen[20], kClosing);
}

// Runs whose standard output is /dev/tty hold the terminal itself, as the plain runs beside them
// do: no answer is left for the shell, and the modes are as they were.
TEST(TerminalSession, RunsToDevTtyAndPlainRunsTakeTurns) {
  const std::string list = picture_list(200);
  const std::string page = page_alone(list);
  for (int trial = 1; trial <= 20; ++trial) {
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    TempDir dir;
    for (int i = 1; i <= 4; ++i) {
      std::filesystem::create_directory(dir.path() / ("d" + std::to_string(i)));
      dir.write("d" + std::to_string(i) + "/giffar.txt", list);
    }
    dir.write("script.sh", "P='" PIXPAGE_BINARY
                           "'\nstty -g > before; printf '\\033[8;1H'\n"
                           "for d in d1 d2; do (cd $d && \"$P\" > /dev/tty) & done\n"
                           "for d in d3 d4; do (cd $d && \"$P\") & done\n"
                           "wait; stty -g > after\n");
    PlayedTerminal terminal(25, 80, milliseconds(30), static_cast<unsigned>(trial));
    terminal.start({"/bin/sh", "script.sh"}, dir.path());
    ASSERT_TRUE(
        terminal.play_until([&] { return dir.exists("after") && !dir.read("after").empty(); }));
    terminal.play_to_end();
    EXPECT_EQ(dir.read("after"), dir.read("before")) << "stty -g differs after the runs";
    EXPECT_EQ(terminal.take_input(), "") << "the shell's input";
    EXPECT_EQ(rows_showing(terminal, kClosing), 4) << ::testing::PrintToString(terminal.output());
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(dir.read("d" + std::to_string(i) + "/mygifs.htm"), page);
  }
}

// /dev/tty is one inode for every terminal of the machine: a run to /dev/tty on one terminal
// does not wait for a run to /dev/tty at its prompt on another.
TEST(TerminalSession, RunsToDevTtyOnTwoTerminalsDoNotWaitForEachOther) {
  TempDir failing;  // no list: a report and the prompt
  PlayedTerminal first(25, 80, milliseconds(0));
  first.start({"/bin/sh", "-c", "exec '" PIXPAGE_BINARY "' > /dev/tty"}, failing.path());
  ASSERT_TRUE(first.play_until([&] { return first.output().find(kPrompt) != std::string::npos; }));

  TempDir good;
  good.write("giffar.txt", "A.GIF\r\n");
  PlayedTerminal second(25, 80, milliseconds(0));
  const auto started = std::chrono::steady_clock::now();
  second.start({"/bin/sh", "-c", "exec '" PIXPAGE_BINARY "' > /dev/tty"}, good.path());
  ASSERT_TRUE(second.play_to_end());
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000))
      << "waited for the other terminal";
  EXPECT_NE(second.output().find(kQuery), std::string::npos) << "did not hold its own terminal";
  EXPECT_EQ(rows_showing(second, kClosing), 1);

  // A key once the prompt's pause is over.
  ASSERT_TRUE(wait_until([&] { return blocked_reading_input(first.pid()); }));
  first.type("x");
  ASSERT_TRUE(first.play_to_end());
  EXPECT_EQ(first.result()->exit_status, 53);
}

// Two failing runs at once, each at its prompt in turn, on a terminal the runs reach only
// through their descriptors (a private /dev/pts hides its path) or as another user on root's
// terminal, which they may not open at all.
TEST(TerminalSession, TwoPromptsOnATerminalOfHiddenOrClosedPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace and another user";
  for (const char* tool : {"unshare", "setpriv"}) {
    if (!find_program(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  struct Case {
    const char* name;
    std::string wrap;   // put before each run
    std::string setup;  // run first, in the same shell
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      // Both runs are held in turn: one key ends each prompt.
      {"a private /dev/pts hides the path",
       "",
       "mount -t devpts -o newinstance devpts /dev/pts || exit 99\n",
       {"a", "b"}},
      // Nothing excludes the other run: the second prompt may need Enter after its key.
      {"another user on root's terminal",
       "setpriv --reuid=65534 --regid=65534 --clear-groups ",
       "",
       {"a", "b\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The runs in the background read the terminal, not /dev/null, through descriptor 3.
    const std::string runs = "stty -g > before\nexec 3<&0\n" + c.setup + "(" + c.wrap +
                             "\"$P\" <&3; echo one > one) & sleep 0.5\n(" + c.wrap +
                             "\"$P\" <&3; echo two > two) &\nwait; stty -g > after\n";
    dir.write("script.sh", "P='" PIXPAGE_BINARY "'\n" + runs);
    PlayedTerminal terminal(25, 80, milliseconds(0));
    terminal.start({"/usr/bin/unshare", "-m", "/bin/sh", "script.sh"}, dir.path());
    std::size_t prompts = 0;
    for (const std::string& key : c.keys) {
      // The next prompt, unless both show already; a key counts once the prompt's pause is over.
      ASSERT_TRUE(terminal.play_until([&] {
        return count_of(terminal.output(), kPrompt) > std::min<std::size_t>(prompts, 1);
      })) << ::testing::PrintToString(terminal.output());
      prompts = count_of(terminal.output(), kPrompt);
      const auto paused = std::chrono::steady_clock::now() + milliseconds(600);
      terminal.play_until([&] { return std::chrono::steady_clock::now() > paused; });
      terminal.type(key);
    }
    ASSERT_TRUE(terminal.play_to_end(std::chrono::seconds(20)))
        << ::testing::PrintToString(terminal.output());
    ASSERT_NE(terminal.result()->exit_status, 99) << "no devpts of its own here";
    EXPECT_TRUE(dir.exists("one") && dir.exists("two")) << "a prompt did not end";
    EXPECT_EQ(dir.read("after"), dir.read("before")) << "stty -g differs after the runs";
    EXPECT_EQ(count_of(terminal.output(), kPrompt), 2u);
  }
}

// A run that lost the terminal to another run's prompt (a stop, and the other took it) and is
// then ended by SIGTERM leaves the prompt's modes alone: they are not this run's.
TEST(TerminalSession, ASignalToARunThatLostTheTerminalLeavesAnotherRunsModes) {
  const std::optional<std::filesystem::path> bash = find_program("bash");
  if (!bash) GTEST_SKIP() << "bash is not installed; the test needs its job control";
  TempDir dir;
  for (const char* folder : {"a", "b"}) std::filesystem::create_directory(dir.path() / folder);
  dir.write("a/giffar.txt", picture_list(300000));  // b has no list: a report and the prompt
  // Both runs in one foreground job of an interactive bash, so that a stop stops the run; its
  // background run reads the terminal through descriptor 3, not /dev/null.
  const std::string job =
      "exec 3<&0; P='" PIXPAGE_BINARY
      "'; ( (cd a && exec \"$P\" <&3) & echo $! > apid; "
      "while [ ! -s a/mygifs.htm ]; do sleep 0.01; done; kill -TSTP $(cat apid); sleep 0.2; "
      "(cd b && echo $BASHPID > ../bpid && exec \"$P\"); wait ); touch done";
  // A terminal that never answers: the first run's question keeps its modes set.
  PlayedTerminal terminal(25, 80, std::nullopt);
  terminal.start({bash->string(), "--norc", "--noprofile", "-i", "-c", job}, dir.path());
  ASSERT_TRUE(terminal.play_until([&] {
    return terminal.output().find(kPrompt) != std::string::npos && dir.exists("bpid") &&
           blocked_reading_input(std::stoi(dir.read("bpid")));
  })) << ::testing::PrintToString(terminal.output());
  const pid_t lost = std::stoi(dir.read("apid"));
  ASSERT_FALSE(terminal.modes().c_lflag & ICANON) << "the prompt's modes are not set";
  ASSERT_EQ(::kill(lost, SIGTERM), 0);
  ASSERT_EQ(::kill(lost, SIGCONT), 0);
  const auto ended = std::chrono::steady_clock::now() + milliseconds(500);
  terminal.play_until([&] { return std::chrono::steady_clock::now() > ended; });
  EXPECT_FALSE(terminal.modes().c_lflag & (ICANON | ECHO)) << "the prompt's modes were changed";
  terminal.type("k");
  ASSERT_TRUE(terminal.play_until([&] { return dir.exists("done"); }))
      << "one key did not end the prompt";
  terminal.play_to_end();
  EXPECT_TRUE(same_modes(terminal.modes(), fresh_terminal_modes()));
}

}  // namespace
}  // namespace pixpage::testing
