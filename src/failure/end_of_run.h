// What happens after a failure has been raised: the report, the open files closed, the return
// prompt at the console, and the exit status a run ends with.
#pragma once

#include <chrono>
#include <string_view>

#include "failure/failure.h"
#include "failure/function_ref.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace pixpage {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitStartupFailure = 1;
inline constexpr int kExitLowLevelStartupError = 255;

// A caller can tell a failed run from a good one: the status is the error number, or 1 for a
// failure of the start-up checks.
constexpr int exit_status_for(const Failure& failure) {
  return failure.code < error::kFirstStartupCode ? failure.code : kExitStartupFailure;
}

// Keys that arrive within this time after the prompt was printed were typed before the user
// could read it; they are thrown away.
inline constexpr std::chrono::milliseconds kPromptPause{250};

// What the end of a failed run works with; made for the one call of end_failed_run.
struct FailedRunEnd {
  // Standard output; bytes it cannot write are lost without further effect.
  FunctionRef<void(std::string_view)> output;
  platform::ConsoleFlags flags;
  platform::Keyboard& keyboard;
  // Makes the console this run's alone for the report and the prompt, in its own colours.
  FunctionRef<void()> hold_console;
  // Closes whatever the run left open, keeping what was written and raising nothing.
  FunctionRef<void()> close_quietly;
  // Restores the console's input: ends whatever the console still waits for from the terminal
  // (a late answer to a question of the start), so that the key wait reads keys alone.
  FunctionRef<void()> restore_input;
};

// Prints the report, closes the open files, shows the return prompt and waits for a key when
// both standard streams are the console and the failure is one of the run, and returns the
// exit status. Allocates nothing, so it works when memory has run out.
int end_failed_run(const Failure& failure, const FailedRunEnd& end);

}  // namespace pixpage
