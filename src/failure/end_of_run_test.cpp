/*
 * Runs RunEnd against doubles that write their marks into one shared string, so that a single
 * comparison checks both which steps happened and their order. A failed run goes through the
 * helper end_run, which turns the end of the process into an exception and catches it; the good
 * run calls RunEnd directly, since that end returns.
 */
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

// Everything the end of a run does, in order, as one string.
struct Ended {
  std::string log;
  // Stays -1 if end_process is never reached, which no expected status matches.
  int status = -1;
};

Ended end_run(const Failure& failure, platform::ConsoleFlags flags, bool foreground = true) {
  Ended ended;
  testing::RecordingTerminal terminal(ended.log, foreground);
  testing::RecordingSettings settings(ended.log);
  const auto close_files = [&] { ended.log += "[close]"; };
  const auto output = [&](std::string_view bytes) { ended.log += bytes; };
  const auto end_process = [&](int status) {
    ended.log += "[end " + std::to_string(status) + "]";
    // RunEnd aborts the process if end_process returns, so the double leaves by throwing, and the
    // log and the status survive for the checks.
    throw ProcessEnded{status};
  };
  RunEnd end(terminal, settings, close_files, output, flags, end_process);
  try {
    end.end_run(failure);
  } catch (const ProcessEnded& process) {
    ended.status = process.status;
  }
  return ended;
}

// The terminal is held before the report, which may go to it.
const std::string kNotFound =
    "[hold]\r\nFile not found in module PIXPAGE  at address 5049:0010\r\n";

TEST(EndOfRun, PromptOnlyWhenBothStreamsAreTheConsole) {
  // The input is restored ahead of the text, and the wait comes before the last line end; 250ms is
  // kPromptPause.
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
  const Failure no_memory{error::kOutOfMemory, Step::kStartup};
  // The first four cases take each pairing of the two flags; the last shows that another failure
  // changes only the text, the step and the status, here 7.
  const std::vector<Case> cases{
      {true, true, not_found,
       kNotFound + "[close]" + prompt + "[restore][restore settings][end 53]", 53},
      {false, true, not_found, kNotFound + "[close][restore][restore settings][end 53]", 53},
      {true, false, not_found, kNotFound + "[close][restore][restore settings][end 53]", 53},
      {false, false, not_found, kNotFound + "[close][restore][restore settings][end 53]", 53},
      // Out of memory while the run's storage is set up is an ordinary failure.
      {true, true, no_memory,
       "[hold]\r\nOut of memory in module PIXPAGE  at address 5049:0001\r\n[close]" + prompt +
           "[restore][restore settings][end 7]",
       7},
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
  // Both flags are true here, so only terminal_.can_wait() can hold the prompt back.
  const Ended ended = end_run({error::kFileNotFound, Step::kOpenList}, {true, true}, false);
  EXPECT_EQ(ended.log, kNotFound + "[close][restore][restore settings][end 53]");
  EXPECT_EQ(ended.status, 53);
}

// A good run gives back what it took, reports nothing and ends with status 0 by returning.
TEST(EndOfRun, AGoodRunRestoresAndReturnsZero) {
  std::string log;
  testing::RecordingTerminal terminal(log);
  testing::RecordingSettings settings(log);
  const auto close_files = [&] { log += "[close]"; };
  const auto output = [&](std::string_view bytes) { log += bytes; };
  // This one may return, because a good end never calls it; a call would leave its mark in the
  // log.
  const auto end_process = [&](int status) { log += "[end " + std::to_string(status) + "]"; };
  RunEnd end(terminal, settings, close_files, output, {true, true}, end_process);
  EXPECT_EQ(end.end_run(), 0);
  EXPECT_EQ(log, "[restore][restore settings]");
}

}  // namespace
}  // namespace pixpage
