// Many runs on one terminal, started together or overlapping the way people run a tool over
// many folders: a loop with `&`, `xargs -P8`, `make -j8`. The test plays the terminal, which
// answers each cursor query after 0 to 30 ms, and a user who types while the runs go on. After
// the last run the terminal's modes are those found before the first, its input holds the keys
// typed and nothing of any answer, every run's closing line shows whole on a row of its own, and
// the statuses and pages are those of a run alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "harness/played_terminal.h"
#include "harness/run_binary.h"
#include "harness/tmux_pane.h"
#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

const std::string kClosing = "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";
const std::string kQuery = "\x1b[6n";

struct Launcher {
  const char* name;
  std::string command;  // sh, over the folders d1 .. dN of the current directory, $P the tool
};

// Each run writes its exit status into its folder.
const std::string kOneRun = "{ \"$P\"; echo $? > status; }";

std::vector<Launcher> launchers() {
  return {
      {"a loop with &", "for d in d*; do (cd \"$d\" && " + kOneRun + ") & done; wait"},
      {"a loop with & and 10 ms between starts",
       "for d in d*; do (cd \"$d\" && " + kOneRun + ") & sleep 0.01; done; wait"},
      {"xargs -P8", "ls -d d* | xargs -P8 -I{} sh -c 'cd {} && " + kOneRun + "' sh"},
      {"make -j8", "make -s -j8 -f runs.mk $(ls -d d*)"},
  };
}

struct Trial {
  bool modes_kept = false;
  std::string input;  // what the shell would read next
  int lines = 0;      // rows that show a closing message
  std::vector<std::string> faults;
};

Trial run_trial(const Launcher& launcher, int runs, const std::string& list,
                const std::string& page, const std::string& typed, unsigned seed) {
  Trial trial;
  TempDir dir;
  for (int i = 1; i <= runs; ++i) {
    const std::string folder = "d" + std::to_string(i);
    std::filesystem::create_directory(dir.path() / folder);
    dir.write(folder + "/giffar.txt", list);
  }
  std::string folders;
  for (int i = 1; i <= runs; ++i) folders += " d" + std::to_string(i);
  dir.write("runs.mk", ".PHONY:" + folders + "\n" + folders.substr(1) +
                           ":\n\t@cd $@ && { \"$(P)\"; echo $$? > status; }\n");
  const std::string script = "P='" PIXPAGE_BINARY
                             "'; M=runs.mk; export P\n"
                             "stty -g > before\n"
                             "printf '\\033[8;1H'\n" +
                             launcher.command +
                             "\n"
                             "stty -g > after\n";
  dir.write("script.sh", script);
  PlayedTerminal terminal(25, 80, std::chrono::milliseconds(30), seed);
  terminal.start({"/bin/sh", "script.sh"}, dir.path());
  // The user types once the first run has shown its line, while the others still go on.
  bool typed_yet = typed.empty();
  const bool ended = terminal.play_until([&] {
    if (!typed_yet && terminal.output().find(kClosing) != std::string::npos) {
      terminal.type(typed);
      typed_yet = true;
    }
    return dir.exists("after") && !dir.read("after").empty();
  });
  terminal.play_to_end();
  if (!ended) trial.faults.push_back("the runs did not end");
  trial.modes_kept = dir.exists("after") && dir.read("after") == dir.read("before");
  trial.input = terminal.take_input();
  for (int i = 1; i <= runs; ++i) {
    const std::string folder = "d" + std::to_string(i);
    const std::string status = dir.exists(folder + "/status") ? dir.read(folder + "/status") : "";
    if (status != "0\n") trial.faults.push_back(folder + " ended with '" + status + "'");
    if (!dir.exists(folder + "/mygifs.htm") || dir.read(folder + "/mygifs.htm") != page) {
      trial.faults.push_back(folder + ": not the page of a run alone");
    }
  }
  for (const std::string& row : terminal.model().screen()) {
    const std::size_t at = row.find(kClosing);
    if (at == std::string::npos) continue;
    ++trial.lines;
    if (row.find(kClosing, at + 1) != std::string::npos) {
      trial.faults.push_back("two lines on one row: " + row);
    }
  }
  if (!terminal.model().painted_blanks().empty()) {
    trial.faults.push_back("rows painted in the text's background");
  }
  if (!trial.faults.empty()) {
    std::string rows;
    for (const std::string& row : terminal.model().screen()) rows += row + "\n";
    trial.faults.push_back("screen:\n" + rows);
  }
  return trial;
}

TEST(SharedTerminal, ManyRunsStartedTogether) {
  if (!find_program("make")) GTEST_SKIP() << "make is not installed";
  const std::string list = picture_list(200);
  const std::string page = page_alone(list);
  const std::string typed = "abc";
  unsigned seed = 1;
  for (const int runs : {2, 4, 8, 16}) {
    for (const Launcher& launcher : launchers()) {
      SCOPED_TRACE(::testing::Message() << runs << " runs, " << launcher.name);
      const Trial trial = run_trial(launcher, runs, list, page, typed, seed++);
      // One line each, for the record of many trials (--gtest_repeat).
      std::cout << "[shared] " << runs << " runs, " << launcher.name << ": modes "
                << (trial.modes_kept ? "as before" : "CHANGED") << ", input "
                << ::testing::PrintToString(trial.input) << ", " << trial.lines << "/" << runs
                << " lines\n";
      EXPECT_TRUE(trial.modes_kept) << "stty -g differs after the runs";
      EXPECT_EQ(trial.input, typed) << "the shell's input";
      EXPECT_EQ(trial.lines, runs) << "closing lines on the screen";
      for (const std::string& fault : trial.faults) ADD_FAILURE() << fault;
    }
  }
}

// Eight runs from one command line of an interactive bash in tmux, a real terminal that answers
// at once: the terminal is handed back to the shell as it was, and what the shell reads next is
// the keys typed while the runs went on (none, or some once the first line showed), nothing else.
TEST(SharedTerminal, EightRunsFromAnInteractiveShellInTmux) {
  const std::optional<std::filesystem::path> tmux = find_program("tmux");
  const std::optional<std::filesystem::path> bash = find_program("bash");
  if (!tmux || !bash) GTEST_SKIP() << "tmux and bash are needed";
  for (const std::string typed : {"", "xyz"}) {
    SCOPED_TRACE("typed: '" + typed + "'");
    TempDir dir;
    for (int i = 1; i <= 8; ++i) {
      const std::string folder = "d" + std::to_string(i);
      std::filesystem::create_directory(dir.path() / folder);
      dir.write(folder + "/giffar.txt", picture_list(20000));
    }
    const TmuxPane pane(*tmux, dir.path(), 80, 25,
                        "PS1='$ ' exec '" + bash->string() + "' --norc --noprofile -i");
    ASSERT_TRUE(wait_until([&] { return pane.shows("$"); }));
    // What is left in the input once the runs are done and the keys typed goes into
    // `leftover`, read without waiting; then the shell has its modes back.
    pane.send(
        "stty -g > before; ls -d d* | xargs -P8 -I{} sh -c 'cd {} && exec \"$0\"' '" PIXPAGE_BINARY
        "'; while [ ! -e typed ]; do sleep 0.01; done; stty -g > after; "
        "stty -icanon min 0 time 0; dd bs=256 count=1 2>/dev/null > "
        "leftover; stty \"$(cat after)\"; touch done");
    pane.send("Enter");
    if (!typed.empty()) {
      wait_until([&] {
        for (const std::string& row : pane.screen()) {
          if (row.find(kClosing) != std::string::npos) return true;
        }
        return dir.exists("done");
      });
      pane.send(typed);
    }
    // The keys are in the terminal's input, typed while the runs went on or just after them.
    dir.write("typed", "");
    ASSERT_TRUE(pane.wait_for("done")) << ::testing::PrintToString(pane.screen());
    EXPECT_EQ(dir.read("after"), dir.read("before")) << "stty -g differs after the runs";
    EXPECT_EQ(dir.read("leftover"), typed) << "the shell's input";
    int lines = 0;
    for (const std::string& row : pane.screen()) {
      const std::size_t at = row.find(kClosing);
      if (at == std::string::npos) continue;
      ++lines;
      EXPECT_EQ(row.find(kClosing, at + 1), std::string::npos) << row;
    }
    EXPECT_EQ(lines, 8) << ::testing::PrintToString(pane.screen());
  }
}

// A run in a session of its own (`setsid`) beside a run of the terminal's own session: the
// terminal controls nothing of the first, whose line is a plain one, but it is the same terminal,
// and the line is written while that run holds it. Both lines stand, each on a row of its own.
TEST(SharedTerminal, ARunInASessionOfItsOwnWritesItsLineWhileItHoldsTheTerminal) {
  if (!find_program("setsid")) GTEST_SKIP() << "setsid (util-linux) is not installed";
  TempDir dir;
  for (const char* folder : {"plain", "own"}) {
    std::filesystem::create_directory(dir.path() / folder);
  }
  const std::string list = picture_list(200);
  dir.write("plain/giffar.txt", picture_list(300000));
  dir.write("own/giffar.txt", list);
  // The plain run holds the terminal from its question on, while it writes its long page.
  dir.write("script.sh", "P='" PIXPAGE_BINARY
                         "'\nprintf '\\033[8;1H'\n(cd plain && exec \"$P\") &\n"
                         "while [ ! -s plain/mygifs.htm ]; do sleep 0.01; done\n"
                         "(cd own && setsid \"$P\") &\nwait; touch done\n");
  PlayedTerminal terminal(25, 80, std::chrono::milliseconds(0));
  terminal.start({"/bin/sh", "script.sh"}, dir.path());
  ASSERT_TRUE(terminal.play_until([&] { return dir.exists("done"); }));
  terminal.play_to_end();
  EXPECT_EQ(dir.read("own/mygifs.htm"), page_alone(list));
  int lines = 0;
  for (const std::string& row : terminal.model().screen()) {
    const std::size_t at = row.find(kClosing);
    if (at == std::string::npos) continue;
    ++lines;
    EXPECT_EQ(row.find(kClosing, at + 1), std::string::npos) << row;
  }
  EXPECT_EQ(lines, 2) << ::testing::PrintToString(terminal.model().screen());
}

// Whether `pid` sleeps between two looks at the terminal's lock, as a run that waits for the
// terminal does.
bool waits_for_the_terminal(pid_t pid) {
  return blocked_call(pid).number == std::to_string(SYS_clock_nanosleep);
}

// The terminal held by another process, as a run holds it while it asks and writes its line: a
// run started meanwhile asks nothing and writes its page; its line waits for the terminal and is
// placed where the terminal's cursor stands once the run has it.
TEST(SharedTerminal, ARunThatFindsTheTerminalHeldWritesItsPageAndWaits) {
  TempDir dir;
  dir.write("giffar.txt", "A.GIF\r\n");
  PlayedTerminal terminal(25, 80);
  terminal.start(
      {"/bin/sh", "-c", "while [ ! -e go ]; do sleep 0.01; done; exec '" PIXPAGE_BINARY "'"},
      dir.path());
  // Held before the tool starts, through an open of the device of the test's own, as another
  // run's.
  const int other = ::open(terminal.device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  dir.write("go", "");
  ASSERT_TRUE(terminal.play_until([&] {
    return dir.exists("mygifs.htm") &&
           dir.read("mygifs.htm").find("PIXPAGE v 1.0</A>") != std::string::npos &&
           waits_for_the_terminal(terminal.pid());
  })) << "the page was not written while the terminal was held";
  EXPECT_EQ(terminal.output(), "") << "asked or wrote while another held the terminal";
  // The other program's line moves the cursor meanwhile.
  terminal.write_from_inside("\x1b[15;1HOTHER\r\n");
  ASSERT_TRUE(terminal.play_until([&] { return terminal.model().cursor().first == 16; }));
  ::flock(other, LOCK_UN);
  ::close(other);
  ASSERT_TRUE(terminal.play_to_end());
  EXPECT_EQ(terminal.result()->exit_status, 0);
  const std::vector<std::string> screen = terminal.model().screen();
  EXPECT_EQ(screen[14], "OTHER");
  EXPECT_EQ(screen[15], kClosing);
  EXPECT_EQ(terminal.model().cursor(), (std::pair<int, int>{17, 1}));
}

// Stopped with Ctrl-Z by an interactive shell, a run that holds the terminal gives it up, so that
// other runs can have it while it is stopped. Continued with `fg` while another holds it, it ends
// its page, waits for the terminal, and then asks anew: the screen has changed meanwhile.
TEST(SharedTerminal, AStopGivesTheTerminalUpAndTheRunAsksAnewAfterIt) {
  const std::optional<std::filesystem::path> bash = find_program("bash");
  if (!bash) GTEST_SKIP() << "bash is not installed; the test needs its job control";
  TempDir dir;
  dir.write("giffar.txt", picture_list(200000));
  PlayedTerminal terminal(25, 80);
  terminal.start({bash->string(), "--norc", "--noprofile", "-i", "-c",
                  "'" PIXPAGE_BINARY "'; echo stopped=$?; while [ ! -e go ]; do sleep 0.01; done; "
                  "fg; echo status=$?"},
                 dir.path());
  std::optional<pid_t> tool;
  ASSERT_TRUE(terminal.play_until([&] {
    tool = descendant_running(terminal.pid(), PIXPAGE_BINARY);
    return tool && dir.exists("mygifs.htm") && terminal.output().find(kQuery) != std::string::npos;
  }));
  ASSERT_EQ(::kill(*tool, SIGTSTP), 0);
  ASSERT_TRUE(terminal.play_until(
      [&] { return terminal.output().find("stopped=148") != std::string::npos; }));
  ASSERT_EQ(terminal.output().find(kClosing), std::string::npos) << "the run ended before the stop";
  // Free while the run is stopped: another run takes it.
  const int other = ::open(terminal.device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the stopped run kept the terminal";
  terminal.write_from_inside("\x1b[18;1HOTHER\r\n");
  dir.write("go", "");
  ASSERT_TRUE(terminal.play_until([&] {
    return dir.read("mygifs.htm").find("PIXPAGE v 1.0</A>") != std::string::npos &&
           waits_for_the_terminal(*tool);
  })) << "the continued run did not wait for the terminal";
  terminal.settle();
  const std::pair<int, int> cursor = terminal.model().cursor();
  const std::size_t asked = terminal.output().rfind(kQuery);
  ::flock(other, LOCK_UN);
  ::close(other);
  ASSERT_TRUE(
      terminal.play_until([&] { return terminal.output().find("status=0") != std::string::npos; }));
  EXPECT_NE(terminal.output().find(kQuery, asked + 1), std::string::npos) << "not asked anew";
  const std::string row = terminal.model().screen()[static_cast<std::size_t>(cursor.first - 1)];
  EXPECT_EQ(row.find(kClosing), static_cast<std::size_t>(cursor.second - 1))
      << ::testing::PrintToString(terminal.model().screen());
}

}  // namespace
}  // namespace pixpage::testing
