// The return prompt on a real terminal: a tmux pane runs the tool in a directory without a
// list. The tests wait for the tool to block in its read of the key, which it reaches only
// after the pause and after throwing away the keys typed ahead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/tmux_pane.h"
#include "support/wait_until.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kReportLine = "File not found in module PIXPAGE  at address 5049:0010";
const std::string kPromptLine = "Hit any key to return to system";

// Whether the tool in `pane` is blocked reading standard input: only then has it thrown away
// the keys typed ahead and is waiting for the key that ends the wait.
bool tool_waits_for_key(const TmuxPane& pane) {
  const std::optional<pid_t> pid = pane.process_running(PIXPAGE_BINARY);
  if (!pid) return false;
  std::ifstream syscall_file(fs::path("/proc") / std::to_string(*pid) / "syscall");
  std::string number, fd;
  syscall_file >> number >> fd;
  return number == std::to_string(SYS_read) && fd == "0x0";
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

// Ended by a signal during the wait, the tool still hands the terminal back as it found it.
TEST_F(ReturnPrompt, ASignalDuringTheWaitRestoresTheTerminal) {
  const TmuxPane pane = start_pane(command(""));
  ASSERT_TRUE(wait_until([&] { return tool_waits_for_key(pane); }));
  const std::optional<pid_t> tool = pane.process_running(PIXPAGE_BINARY);
  ASSERT_TRUE(tool);
  ASSERT_EQ(::kill(*tool, SIGTERM), 0);
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=143"); })) << pane.rows_in_use().back();
  expect_terminal_as_before();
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

}  // namespace
}  // namespace pixpage::testing
