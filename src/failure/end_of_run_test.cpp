#include "failure/end_of_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure.h"
#include "failure/report.h"
#include "support/run_doubles.h"

namespace pixpage {
namespace {

using testing::ProcessEnded;

// Logs what the end of the run asks of what the run took.
class RecordingResources final : public RunResources {
 public:
  explicit RecordingResources(std::string& log) : log_(log) {}
  void hold_console() override { log_ += "[hold]"; }
  void close_quietly() override { log_ += "[close]"; }
  void restore_input() override { log_ += "[restore input]"; }
  void restore() override { log_ += "[restore]"; }

 private:
  std::string& log_;
};

// Everything the end of a run does, in order, as one string.
struct Ended {
  std::string log;
  int status = -1;
};

Ended end_run(const Failure& failure, platform::ConsoleFlags flags, bool foreground = true) {
  Ended ended;
  RecordingResources resources(ended.log);
  testing::RecordingKeyboard keyboard(ended.log, foreground);
  const auto output = [&](std::string_view bytes) { ended.log += bytes; };
  const auto end_process = [&](int status) {
    ended.log += "[end " + std::to_string(status) + "]";
    throw ProcessEnded{status};
  };
  RunEnd end(resources, output, flags, keyboard, end_process);
  try {
    end.end_run(failure);
  } catch (const ProcessEnded& process) {
    ended.status = process.status;
  }
  return ended;
}

// The console is held before the report, which may go to it.
const std::string kNotFound =
    "[hold]\r\nFile not found in module PIXPAGE  at address 5049:0010\r\n";

TEST(EndOfRun, PromptOnlyWhenBothStreamsAreTheConsoleAndTheFailureIsOfTheRun) {
  const std::string prompt =
      "[restore input]\r\nHit any key to return to system[key wait 250ms]\r\n";
  struct Case {
    bool input_is_console;
    bool output_is_console;
    Failure failure;
    std::string expected;
    int status;
  };
  const Failure not_found{error::kFileNotFound, Step::kOpenList};
  const Failure too_old{error::kRequiresNewerSystem, Step::kStartup};
  const Failure no_memory{error::kOutOfMemory, Step::kStartup};
  const std::vector<Case> cases{
      {true, true, not_found, kNotFound + "[close]" + prompt + "[restore][end 53]", 53},
      {false, true, not_found, kNotFound + "[close][restore][end 53]", 53},
      {true, false, not_found, kNotFound + "[close][restore][end 53]", 53},
      {false, false, not_found, kNotFound + "[close][restore][end 53]", 53},
      // Out of memory while the run's storage is set up is an ordinary failure.
      {true, true, no_memory,
       "[hold]\r\nOut of memory in module PIXPAGE  at address 5049:0001\r\n[close]" + prompt +
           "[restore][end 7]",
       7},
      // A start-up failure shows its text alone and never waits.
      {true, true, too_old, "[hold]\r\nRequires DOS 2.10 or later\r\n[close][restore][end 1]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format_report(c.failure) + " in " + std::to_string(c.input_is_console) + " out " +
                 std::to_string(c.output_is_console));
    const Ended ended = end_run(c.failure, {c.input_is_console, c.output_is_console});
    EXPECT_EQ(ended.log, c.expected);
    EXPECT_EQ(ended.status, c.status);
  }
}

TEST(EndOfRun, ABackgroundJobGetsNoPrompt) {
  const Ended ended = end_run({error::kFileNotFound, Step::kOpenList}, {true, true}, false);
  EXPECT_EQ(ended.log, kNotFound + "[close][restore][end 53]");
  EXPECT_EQ(ended.status, 53);
}

// A good run gives back what it took, reports nothing and ends with status 0 by returning.
TEST(EndOfRun, AGoodRunRestoresAndReturnsZero) {
  std::string log;
  RecordingResources resources(log);
  testing::RecordingKeyboard keyboard(log);
  const auto output = [&](std::string_view bytes) { log += bytes; };
  const auto end_process = [&](int status) { log += "[end " + std::to_string(status) + "]"; };
  RunEnd end(resources, output, {true, true}, keyboard, end_process);
  EXPECT_EQ(end.end_run(), 0);
  EXPECT_EQ(log, "[restore]");
}

}  // namespace
}  // namespace pixpage
