#include "failure/end_of_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "failure/report.h"
#include "support/run_doubles.h"

namespace pixpage {
namespace {

// Everything the end of a run does, in order, as one string.
struct Events {
  std::string log;
};

int end_run(Events& events, const Failure& failure, platform::ConsoleFlags flags,
            std::function<void()> close = nullptr, bool foreground = true) {
  testing::RecordingKeyboard keyboard(events.log, foreground);
  if (!close) close = [&] { events.log += "[close]"; };
  return end_failed_run(
      failure, {[&](std::string_view bytes) { events.log += bytes; }, flags, keyboard,
                [&] { events.log += "[hold]"; }, close, [&] { events.log += "[restore input]"; }});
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
      {true, true, not_found, kNotFound + "[close]" + prompt, 53},
      {false, true, not_found, kNotFound + "[close]", 53},
      {true, false, not_found, kNotFound + "[close]", 53},
      {false, false, not_found, kNotFound + "[close]", 53},
      // Out of memory while the run's storage is set up is an ordinary failure.
      {true, true, no_memory,
       "[hold]\r\nOut of memory in module PIXPAGE  at address 5049:0001\r\n[close]" + prompt, 7},
      // A start-up failure shows its text alone and never waits.
      {true, true, too_old, "[hold]\r\nRequires DOS 2.10 or later\r\n[close]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format_report(c.failure) + " in " + std::to_string(c.input_is_console) + " out " +
                 std::to_string(c.output_is_console));
    Events events;
    const int status = end_run(events, c.failure, {c.input_is_console, c.output_is_console});
    EXPECT_EQ(events.log, c.expected);
    EXPECT_EQ(status, c.status);
  }
}

TEST(EndOfRun, ABackgroundJobGetsNoPrompt) {
  Events events;
  const int status =
      end_run(events, {error::kFileNotFound, Step::kOpenList}, {true, true}, nullptr, false);
  EXPECT_EQ(events.log, kNotFound + "[close]");
  EXPECT_EQ(status, 53);
}

}  // namespace
}  // namespace pixpage
