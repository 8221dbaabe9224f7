// The return prompt on a real terminal: a tmux pane runs the tool in a directory without a
// list. The tests wait for the tool to block in its read of the key, which it reaches only
// after the pause and after throwing away the keys typed ahead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process.h"
#include "harness/played_terminal.h"
#include "harness/run_binary.h"
#include "harness/tmux_pane.h"
#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kReportLine = "File not found in module PIXPAGE  at address 5049:0010";
const std::string kPromptLine = "Hit any key to return to system";

// Whether the tool is blocked reading standard input: only then has it thrown away the keys
// typed ahead and is waiting for the key that ends the wait.
bool waits_for_key(pid_t tool) {
  return blocked_reading_input(tool);
}

bool tool_waits_for_key(const TmuxPane& pane) {
  const std::optional<pid_t> pid = pane.process_running(PIXPAGE_BINARY);
  return pid && waits_for_key(*pid);
}

class ReturnPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto tmux = find_program("tmux");
    if (!tmux) GTEST_SKIP() << "tmux is not installed";
    tmux_ = *tmux;
  }

  // A pane of 80x25 running `script`.
  TmuxPane start_pane(const std::string& script) const {
    return TmuxPane(tmux_, dir_.path(), 80, 25, script);
  }

  // The tool in the pane between two snapshots of the terminal settings; after it, its exit
  // status and whatever input it left unread.
  std::string command(const std::string& before_tool, const std::string& redirection = "") const {
    const std::string dir = dir_.path().string();
    return "cd '" + dir + "' && " + before_tool + "stty -g > before; '" + PIXPAGE_BINARY + "' " +
           redirection + "; echo status=$?; stty -g > after; stty -icanon min 0 time 0; " +
           "dd bs=64 count=1 2>/dev/null | od -An -c > leftover; sleep 60";
  }

  void expect_terminal_as_before() const {
    ASSERT_TRUE(wait_until([&] { return dir_.exists("leftover"); }));
    EXPECT_EQ(dir_.read("after"), dir_.read("before"));
    EXPECT_EQ(dir_.read("leftover"), "") << "input left behind by the key wait";
  }

  fs::path tmux_;
  TempDir dir_;
};

TEST_F(ReturnPrompt, MissingListAtTheTerminal) {
  const TmuxPane pane = start_pane(command(""));
  ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }));
  EXPECT_EQ(pane.rows_in_use(), (std::vector<std::string>{"", kReportLine, "", kPromptLine}));
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); })) << pane.rows_in_use().back();
  // The key ends the prompt's line; the key itself is not shown.
  EXPECT_EQ(pane.rows_in_use(),
            (std::vector<std::string>{"", kReportLine, "", kPromptLine, "status=53"}));
  expect_terminal_as_before();
  EXPECT_FALSE(dir_.exists("mygifs.htm"));
}

TEST_F(ReturnPrompt, AnyKeyEndsTheWait) {
  // Ctrl-C is a key here, not an interrupt; an arrow key's escape sequence is read whole.
  for (const std::string key : {"q", "C-c", "Up", "Enter", "Escape"}) {
    SCOPED_TRACE(key);
    fs::remove(dir_.path() / "leftover");
    const TmuxPane pane = start_pane(command(""));
    ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }));
    pane.send(key);
    ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); })) << pane.rows_in_use().back();
    expect_terminal_as_before();
  }
}

TEST_F(ReturnPrompt, KeysTypedBeforeThePromptDoNotEndTheWait) {
  // The tool starts only once the keys are in the terminal's input.
  const TmuxPane pane = start_pane(command("while [ ! -e go ]; do sleep 0.02; done; "));
  pane.send("abc");
  ASSERT_TRUE(wait_until([&] { return pane.shows("abc"); }));
  dir_.write("go", "");
  ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }))
      << "the keys typed ahead ended the wait";
  EXPECT_FALSE(pane.shows("status=53"));
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); }));
  expect_terminal_as_before();
}

// A terminal whose open file an earlier program left non-blocking (the file is shared by every
// program on the terminal): the prompt waits for its key all the same.
TEST_F(ReturnPrompt, ATerminalLeftNonBlockingWaitsForTheKey) {
  if (!find_program("perl")) GTEST_SKIP() << "perl is not installed";
  const TmuxPane pane = start_pane(command(
      "perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or exit 1' "
      "&& "));
  ASSERT_TRUE(wait_until([&] { return pane.shows(kPromptLine); }));
  // Well past the prompt's pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(pane.shows("status=53")) << "the prompt ended without a key";
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); })) << pane.rows_in_use().back();
  EXPECT_EQ(pane.rows_in_use(),
            (std::vector<std::string>{"", kReportLine, "", kPromptLine, "status=53"}));
  expect_terminal_as_before();
}

// The report comes first, then both files are closed, and only then does the prompt wait.
TEST_F(ReturnPrompt, TheFilesAreClosedBeforeTheWait) {
  dir_.write("giffar.txt", "a.gif\r\n   ");  // fails after the first block, with both files open
  const TmuxPane pane = start_pane(command(""));
  ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }));
  EXPECT_EQ(
      pane.rows_in_use(),
      (std::vector<std::string>{
          "", "Input past end of file in module PIXPAGE  at address 5049:0040", "", kPromptLine}));
  const std::optional<pid_t> tool = pane.process_running(PIXPAGE_BINARY);
  ASSERT_TRUE(tool);
  const fs::path descriptors = fs::path("/proc") / std::to_string(*tool) / "fd";
  for (const fs::directory_entry& fd : fs::directory_iterator(descriptors)) {
    std::error_code ec;
    const std::string file = fs::read_symlink(fd.path(), ec).filename().string();
    EXPECT_TRUE(file != "giffar.txt" && file != "mygifs.htm") << file << " still open";
  }
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=62"); })) << pane.rows_in_use().back();
  expect_terminal_as_before();
}

// Ended by a signal during the wait, the tool hands the terminal back as it found it, and the
// signal then takes effect: the shell sees the process ended by it. Some of these the tool
// could handle as a request to end; the others it knows nothing of.
TEST_F(ReturnPrompt, ASignalDuringTheWaitRestoresTheTerminal) {
  for (const int signal_number :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGABRT, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(signal_number));
    fs::remove(dir_.path() / "leftover");
    // No core file for SIGQUIT or SIGABRT.
    const TmuxPane pane = start_pane("ulimit -c 0; " + command(""));
    ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }));
    const std::optional<pid_t> tool = pane.process_running(PIXPAGE_BINARY);
    ASSERT_TRUE(tool);
    ASSERT_EQ(::kill(*tool, signal_number), 0);
    // Not always on a row of its own: the prompt's row ends with the key, not with the signal.
    const std::string status = "status=" + std::to_string(128 + signal_number);
    ASSERT_TRUE(wait_until([&] {
      const std::vector<std::string> rows = pane.rows_in_use();
      return !rows.empty() && rows.back().ends_with(status);
    })) << pane.rows_in_use().back();
    expect_terminal_as_before();
  }
}

// The modes of the pane's terminal as the tool sees them.
termios terminal_modes(const TmuxPane& pane) {
  termios modes{};
  const int fd = ::open(pane.terminal().c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(fd, 0) << pane.terminal();
  EXPECT_EQ(::tcgetattr(fd, &modes), 0);
  ::close(fd);
  return modes;
}

// Stopped during the wait, the tool gives the shell its terminal as it found it; continued in
// the foreground, it waits for one key without echo again.
TEST_F(ReturnPrompt, AStopAndAContinueDuringTheWait) {
  const auto bash = find_program("bash");
  if (!bash) GTEST_SKIP() << "bash is not installed; the test needs its job control";
  // An interactive shell, as at the user's prompt: at the stop it reports it and puts its own
  // terminal modes back; `fg` continues the tool in the foreground once the file `go` is there.
  const std::string tool = "'" + std::string(PIXPAGE_BINARY) + "'";
  const TmuxPane pane = start_pane(
      "stty -g > before; '" + bash->string() + "' --norc -i -c '" + tool +
      "; echo stopped=$?; stty -g > stopped; while [ ! -e go ]; do sleep 0.02; done; fg; "
      "echo status=$?'; stty -g > after; sleep 60");
  ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }));
  const std::optional<pid_t> pid = pane.process_running(PIXPAGE_BINARY);
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, SIGTSTP), 0);
  ASSERT_TRUE(wait_until([&] { return pane.shows("stopped=148"); })) << pane.rows_in_use().back();
  ASSERT_TRUE(wait_until([&] { return dir_.exists("stopped") && !dir_.read("stopped").empty(); }));
  EXPECT_EQ(dir_.read("stopped"), dir_.read("before"));

  dir_.write("go", "");
  ASSERT_TRUE(wait_until([&] {
    const termios modes = terminal_modes(pane);
    return tool_waits_for_key(pane) && !(modes.c_lflag & (ICANON | ECHO));
  })) << "not raw again after the continue";
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); })) << pane.rows_in_use().back();
  ASSERT_TRUE(wait_until([&] { return dir_.exists("after") && !dir_.read("after").empty(); }));
  EXPECT_EQ(dir_.read("after"), dir_.read("before"));
}

TEST_F(ReturnPrompt, NoPromptWhenAStreamIsNotTheTerminal) {
  struct Case {
    std::string redirection;
    std::vector<std::string> screen;
  };
  const std::vector<Case> cases{
      {"< /dev/null", {"", kReportLine, "status=53"}},
      {"> report", {"status=53"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    fs::remove(dir_.path() / "leftover");
    const TmuxPane pane = start_pane(command("", c.redirection));
    ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); }));
    EXPECT_EQ(pane.rows_in_use(), c.screen);
    expect_terminal_as_before();
  }
  EXPECT_EQ(dir_.read("report"), "\r\n" + kReportLine + "\r\n");
}

// A terminal that answers the cursor query late or never: the tool has given up waiting for
// the answer at its start, and an answer comes only once the run has failed and the tool, past
// its report, waits on the terminal's input. The test plays that terminal on a pseudo-terminal
// of its own and keeps its own hold on it, as the shell would, so that input outlives the tool.
class LateCursorAnswer : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& argv) {
    termios modes = fresh_terminal_modes();
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);  // the tool's bytes as it sent them
    terminal_.emplace(25, 80, std::nullopt);
    terminal_->start(argv, dir_.path(), modes);
  }

  // Whether the terminal's first process has ended.
  bool ended() { return terminal_->ended(); }

  std::optional<pid_t> tool() {
    if (ended()) return std::nullopt;
    if (argv0_is_tool_) return terminal_->pid();
    return descendant_running(terminal_->pid(), PIXPAGE_BINARY);
  }

  bool shows(const std::string& text) {
    terminal_->show_ready();
    return terminal_->output().find(text) != std::string::npos;
  }

  bool waits_on_input() {
    const std::optional<pid_t> pid = tool();
    if (!pid) return false;
    const std::string number = blocked_call(*pid).number;
    return number == std::to_string(SYS_read) || number == std::to_string(SYS_poll) ||
           number == std::to_string(SYS_ppoll);
  }

  // Starts `argv` and answers once the report is shown and the tool waits on the terminal's
  // input. The tool waits for a late answer only so long: on a machine so loaded that the
  // prompt came first, the run is made again, and the last time the answer is sent anyway.
  void start_and_answer_late(const std::vector<std::string>& argv) {
    constexpr int kAttempts = 5;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      start(argv);
      ASSERT_TRUE(wait_until([&] { return shows(kReportLine) && waits_on_input(); }))
          << terminal_->output();
      if (shows(kPromptLine) && attempt < kAttempts) continue;
      answered_at_ = terminal_->output().size();
      terminal_->type(kAnswer);
      return;
    }
  }

  // Whether the prompt, shown once the answer had come, waits for its key. A prompt shown
  // before would have to read the answer.
  bool waits_for_key_after_answer() {
    shows("");
    const std::optional<pid_t> pid = tool();
    return terminal_->output().find(kPromptLine, answered_at_) != std::string::npos && pid &&
           waits_for_key(*pid);
  }

  bool wait_ended() { return shows(kPromptLine + "\r\n"); }

  std::optional<int> exit_status() {
    wait_until([&] { return ended(); });
    if (!terminal_->result()) return std::nullopt;
    return terminal_->result()->exit_status;
  }

  const std::string kAnswer = "\x1b[5;10R";
  TempDir dir_;
  // The terminal that answers late or never; made anew for each attempt.
  std::optional<PlayedTerminal> terminal_;
  bool argv0_is_tool_ = true;
  std::size_t answered_at_ = 0;
};

TEST_F(LateCursorAnswer, TheAnswerDoesNotEndTheWait) {
  ASSERT_NO_FATAL_FAILURE(start_and_answer_late({PIXPAGE_BINARY}));
  ASSERT_TRUE(wait_until([&] { return waits_for_key_after_answer() || wait_ended(); }));
  ASSERT_FALSE(wait_ended()) << "the answer ended the wait";
  terminal_->type("x");
  EXPECT_EQ(exit_status(), 53);
  shows("");
  EXPECT_EQ(terminal_->modes().c_lflag & (ICANON | ECHO), ICANON | ECHO)
      << "the terminal not handed back";
  EXPECT_EQ(terminal_->take_input(), "") << "the key was left for the shell";
  // What the user sees, in order; the answer is not among it.
  const std::string& output = terminal_->output();
  const std::size_t report = output.find(kReportLine);
  ASSERT_NE(report, std::string::npos) << output;
  EXPECT_EQ(output.substr(report), kReportLine + "\r\n\r\n" + kPromptLine + "\r\n")
      << ::testing::PrintToString(output);
}

// On a terminal that never answers, stopped at the prompt and continued with `fg` by an
// interactive shell, the tool waits for the key in the modes of the key wait, not in those it
// had set for the answer.
TEST_F(LateCursorAnswer, AStopAndAContinueAtThePrompt) {
  const auto bash = find_program("bash");
  if (!bash) GTEST_SKIP() << "bash is not installed; the test needs its job control";
  argv0_is_tool_ = false;
  start({bash->string(), "--norc", "-i", "-c",
         "'" + std::string(PIXPAGE_BINARY) +
             "'; echo stopped=$?; while [ ! -e go ]; do sleep 0.02; done; fg; echo status=$?"});
  ASSERT_TRUE(wait_until([&] {
    const std::optional<pid_t> pid = tool();
    return shows(kPromptLine) && pid && waits_for_key(*pid);
  })) << terminal_->output();
  ASSERT_EQ(::kill(*tool(), SIGTSTP), 0);
  ASSERT_TRUE(wait_until([&] { return shows("stopped=148"); })) << terminal_->output();
  EXPECT_TRUE(terminal_->modes().c_lflag & ICANON) << "the shell got the tool's modes at the stop";
  dir_.write("go", "");
  const auto raw = [&] {
    const std::optional<pid_t> pid = tool();
    return pid && waits_for_key(*pid) && !(terminal_->modes().c_lflag & (ICANON | ECHO | ISIG));
  };
  ASSERT_TRUE(wait_until(raw)) << "not raw again after the continue";
  terminal_->type("x");
  ASSERT_TRUE(wait_until([&] { return shows("status=53"); })) << terminal_->output();
  EXPECT_EQ(terminal_->take_input(), "");
}

}  // namespace
}  // namespace pixpage::testing
