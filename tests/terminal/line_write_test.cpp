// Each write the tool makes to a terminal, seen through strace: none leaves a colour of the
// line set, so that what another program writes after it (a shell's notice of a finished job)
// never takes the line's colour, and none stays set while the run waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/played_terminal.h"
#include "harness/run_binary.h"
#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

// The bytes of each write(2) in an strace log made with -xx: "write(1, \"\\x41...\", 57) = 57".
std::vector<std::string> written(const std::string& trace) {
  std::vector<std::string> writes;
  std::size_t at = 0;
  while ((at = trace.find("write(", at)) != std::string::npos) {
    const std::size_t open = trace.find('"', at);
    const std::size_t close = trace.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) break;
    std::string bytes;
    for (std::size_t i = open + 1; i + 3 < close + 1; i += 4) {
      bytes += static_cast<char>(std::stoi(trace.substr(i + 2, 2), nullptr, 16));
    }
    writes.push_back(bytes);
    at = close;
  }
  return writes;
}

// The last SGR sequence (ESC [ ... m) of `bytes`, or "" when it has none.
std::string last_colour(const std::string& bytes) {
  std::string last;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') last = bytes.substr(at, end + 1 - at);
  }
  return last;
}

TEST(LineWrite, NoWriteLeavesTheLinesColourSet) {
  const std::optional<std::filesystem::path> strace = find_program("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* name;
    std::optional<std::string> list;
    bool answers;
  };
  const std::vector<Case> cases = {
      {"the closing message at a known cursor", "A.GIF\r\n", true},
      {"the closing message on a terminal that never answers", "A.GIF\r\n", false},
      {"the empty-list message", "", true},
      {"a failure report and its prompt", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.list) dir.write("giffar.txt", *c.list);
    PlayedTerminal terminal(25, 80,
                            c.answers ? std::optional(std::chrono::milliseconds(0)) : std::nullopt);
    terminal.start({strace->string(), "-qq", "-e", "trace=write", "-xx", "-s", "65536", "-o",
                    (dir.path() / "trace").string(), PIXPAGE_BINARY},
                   dir.path());
    if (!c.list) {
      ASSERT_TRUE(terminal.play_until(
          [&] { return terminal.output().find("Hit any key") != std::string::npos; }));
      // A key once the prompt's pause is over.
      const auto paused = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
      terminal.play_until([&] { return std::chrono::steady_clock::now() > paused; });
      terminal.type("k");
    }
    ASSERT_TRUE(terminal.play_to_end()) << ::testing::PrintToString(terminal.output());
    const std::vector<std::string> writes = written(dir.read("trace"));
    bool yellow = false;
    for (const std::string& bytes : writes) {
      yellow = yellow || bytes.find("\x1b[0;93;40m") != std::string::npos;
      const std::string colour = last_colour(bytes);
      if (colour.empty()) continue;
      EXPECT_EQ(colour, "\x1b[0m")
          << "a write that leaves a colour set: " << ::testing::PrintToString(bytes);
    }
    // The closing message shows in yellow: the trace saw it.
    EXPECT_EQ(yellow, c.list && !c.list->empty());
  }
}

}  // namespace
}  // namespace pixpage::testing
