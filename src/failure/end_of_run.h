// The end of a run, good or failed: after a failure the report, the open files closed and the
// return prompt at the console; after every run what it took given back and its exit status.
#pragma once

#include <chrono>
#include <string_view>

#include "failure/failure.h"
#include "function_ref.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace pixpage {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitStartupFailure = 1;

// A caller can tell a failed run from a good one: the status is the error number, or 1 for a
// failure of the start-up checks.
constexpr int exit_status_for(const Failure& failure) {
  return failure.code < error::kFirstStartupCode ? failure.code : kExitStartupFailure;
}

// Keys that arrive within this time after the prompt was printed were typed before the user
// could read it; they are thrown away.
inline constexpr std::chrono::milliseconds kPromptPause{250};

// What a run has taken and gives back at its end: the program top's console, files and system
// settings. Abstract so that the end of the run reaches them without knowing the top, and a
// test replaces them whole.
class RunResources {
 public:
  // Makes the console this run's alone for the report and the prompt, in its own colours.
  virtual void hold_console() = 0;
  // Closes whatever the run left open, keeping what was written and raising nothing.
  virtual void close_quietly() = 0;
  // Ends whatever the console still waits for from the terminal (a late answer to a question of
  // the start), so that the key wait reads keys alone.
  virtual void restore_input() = 0;
  // Gives back the screen and the system settings as the run found them.
  virtual void restore() = 0;

 protected:
  ~RunResources() = default;
};

// The one end of a run: raise_failure hands it a failure for as long as the run goes on, and a
// good run ends in it too. Allocates nothing, so that a run out of memory still ends whole. It
// refers to what it is given and lives no longer than the run that gives it.
class RunEnd final : public FailureHandler {
 public:
  // `output` is standard output, whose bytes that cannot be written are lost without further
  // effect; `end_process` ends the process with a status and does not return.
  RunEnd(RunResources& resources, FunctionRef<void(std::string_view)> output,
         platform::ConsoleFlags flags, platform::Keyboard& keyboard,
         FunctionRef<void(int)> end_process)
      : resources_(resources),
        output_(output),
        flags_(flags),
        keyboard_(keyboard),
        end_process_(end_process) {}

  // A good run's end: gives back what the run took and returns its exit status.
  int end_run();
  // A failed run's end: the report, the files closed, the return prompt when both standard
  // streams are the console and the failure is one of the run, what the run took given back,
  // and the process ended with the failure's status.
  void end_run(const Failure& failure) override;

 private:
  RunResources& resources_;
  FunctionRef<void(std::string_view)> output_;
  platform::ConsoleFlags flags_;
  platform::Keyboard& keyboard_;
  FunctionRef<void(int)> end_process_;
};

}  // namespace pixpage
