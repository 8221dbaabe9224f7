// The return prompt on a real terminal: a tmux pane runs the tool in a directory without a
// list. The tests wait for the tool to block in its read of the key, which it reaches only
// after the pause and after throwing away the keys typed ahead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fault/fault_env.h"
#include "support/run_binary.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kReportLine = "File not found in module PIXPAGE  at address 5049:0010";
const std::string kPromptLine = "Hit any key to return to system";

// Polls `done` until it holds or a generous bound passes; the bound only keeps a broken run
// from hanging the suite.
bool wait_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// One tmux server of our own with one 80x25 pane.
class Pane {
 public:
  Pane(const std::string& tmux, const std::string& command) : tmux_(tmux) {
    static int count = 0;
    socket_ = "pixpage-fail-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    tmux_command({"new-session", "-d", "-x", "80", "-y", "25", command});
    socket_path_ = first_line_of(tmux_command({"display", "-p", "#{socket_path}"}));
  }
  ~Pane() {
    tmux_command({"kill-server"});
    std::error_code ignored;
    if (!socket_path_.empty()) fs::remove(socket_path_, ignored);
  }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::vector<std::string> screen() const {
    std::stringstream text(tmux_command({"capture-pane", "-p"}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  bool shows(const std::string& line) const {
    for (const std::string& shown : screen()) {
      if (shown == line) return true;
    }
    return false;
  }

  void send(const std::string& key) const { tmux_command({"send-keys", key}); }

  // The tool's process id while it runs in the pane, else an empty string.
  std::string tool_pid() const {
    const std::string shell = first_line_of(tmux_command({"display", "-p", "#{pane_pid}"}));
    std::stringstream children(first_line(fs::path("/proc") / shell / "task" / shell / "children"));
    for (std::string child; children >> child;) {
      std::error_code ec;
      if (fs::read_symlink(fs::path("/proc") / child / "exe", ec) ==
          fs::canonical(PIXPAGE_BINARY)) {
        return child;
      }
    }
    return "";
  }

  // Whether the tool is blocked reading standard input: only then has it thrown away the
  // keys typed ahead and is waiting for the key that ends the wait.
  bool tool_waits_for_key() const {
    const std::string pid = tool_pid();
    if (pid.empty()) return false;
    std::stringstream syscall(first_line(fs::path("/proc") / pid / "syscall"));
    std::string number, fd;
    syscall >> number >> fd;
    return number == std::to_string(SYS_read) && fd == "0x0";
  }

 private:
  static std::string first_line_of(const std::string& text) {
    return text.substr(0, text.find('\n'));
  }

  std::string tmux_command(std::vector<std::string> args) const {
    args.insert(args.begin(), {tmux_, "-L", socket_, "-f", "/dev/null"});
    return run_command(args);
  }

  std::string tmux_;
  std::string socket_;
  std::string socket_path_;
};

class ReturnPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto tmux = find_program("tmux");
    if (!tmux) GTEST_SKIP() << "tmux is not installed";
    tmux_ = *tmux;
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

  std::string tmux_;
  TempDir dir_;
};

TEST_F(ReturnPrompt, MissingListAtTheTerminal) {
  Pane pane(tmux_, command(""));
  ASSERT_TRUE(wait_until([&] { return pane.tool_waits_for_key(); }));
  EXPECT_EQ(pane.screen(), (std::vector<std::string>{"", kReportLine, "", kPromptLine}));
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); })) << pane.screen().back();
  // The key ends the prompt's line; the key itself is not shown.
  EXPECT_EQ(pane.screen(),
            (std::vector<std::string>{"", kReportLine, "", kPromptLine, "status=53"}));
  expect_terminal_as_before();
  EXPECT_FALSE(dir_.exists("mygifs.htm"));
}

TEST_F(ReturnPrompt, AnyKeyEndsTheWait) {
  // Ctrl-C is a key here, not an interrupt; an arrow key's escape sequence is read whole.
  for (const std::string key : {"q", "C-c", "Up", "Enter", "Escape"}) {
    SCOPED_TRACE(key);
    fs::remove(dir_.path() / "leftover");
    Pane pane(tmux_, command(""));
    ASSERT_TRUE(wait_until([&] { return pane.tool_waits_for_key(); }));
    pane.send(key);
    ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); })) << pane.screen().back();
    expect_terminal_as_before();
  }
}

TEST_F(ReturnPrompt, KeysTypedBeforeThePromptDoNotEndTheWait) {
  // The tool starts only once the keys are in the terminal's input.
  Pane pane(tmux_, command("while [ ! -e go ]; do sleep 0.02; done; "));
  pane.send("abc");
  ASSERT_TRUE(wait_until([&] { return pane.shows("abc"); }));
  dir_.write("go", "");
  ASSERT_TRUE(wait_until([&] { return pane.tool_waits_for_key(); }))
      << "the keys typed ahead ended the wait";
  EXPECT_FALSE(pane.shows("status=53"));
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); }));
  expect_terminal_as_before();
}

// The report comes first, then both files are closed, and only then does the prompt wait.
TEST_F(ReturnPrompt, TheFilesAreClosedBeforeTheWait) {
  dir_.write("giffar.txt", "a.gif\r\n   ");  // fails after the first block, with both files open
  Pane pane(tmux_, command(""));
  ASSERT_TRUE(wait_until([&] { return pane.tool_waits_for_key(); }));
  EXPECT_EQ(pane.screen(), (std::vector<std::string>{
                               "", "Input past end of file in module PIXPAGE  at address 5049:0040",
                               "", kPromptLine}));
  const fs::path descriptors = fs::path("/proc") / pane.tool_pid() / "fd";
  for (const fs::directory_entry& fd : fs::directory_iterator(descriptors)) {
    std::error_code ec;
    const std::string file = fs::read_symlink(fd.path(), ec).filename().string();
    EXPECT_TRUE(file != "giffar.txt" && file != "mygifs.htm") << file << " still open";
  }
  pane.send("x");
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=62"); })) << pane.screen().back();
  expect_terminal_as_before();
}

// Ended by a signal during the wait, the tool still hands the terminal back as it found it.
TEST_F(ReturnPrompt, ASignalDuringTheWaitRestoresTheTerminal) {
  Pane pane(tmux_, command(""));
  ASSERT_TRUE(wait_until([&] { return pane.tool_waits_for_key(); }));
  ASSERT_EQ(::kill(std::stoi(pane.tool_pid()), SIGTERM), 0);
  ASSERT_TRUE(wait_until([&] { return pane.shows("status=143"); })) << pane.screen().back();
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
    Pane pane(tmux_, command("", c.redirection));
    ASSERT_TRUE(wait_until([&] { return pane.shows("status=53"); }));
    EXPECT_EQ(pane.screen(), c.screen);
    expect_terminal_as_before();
  }
  EXPECT_EQ(dir_.read("report"), "\r\n" + kReportLine + "\r\n");
}

}  // namespace
}  // namespace pixpage::testing
