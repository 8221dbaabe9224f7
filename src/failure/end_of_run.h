// The end of a run, good or failed: after a failure the report, the open files closed and the
// return prompt at the console; after every run what it took given back and its exit status.
#pragma once

#include <chrono>
#include <string_view>

#include "failure/failure.h"
#include "function_ref.h"
#include "platform/process.h"
#include "platform/system_settings.h"
#include "platform/terminal.h"

namespace pixpage {

inline constexpr int kExitSuccess = 0;

// A caller can tell a failed run from a good one: the status is the error number.
constexpr int exit_status_for(const Failure& failure) {
  return failure.code;
}

// Keys that arrive within this time after the prompt was printed were typed before the user
// could read it; they are thrown away.
inline constexpr std::chrono::milliseconds kPromptPause{250};

// The one end of a run: raise_failure hands it a failure for as long as the run goes on, and a
// good run ends in it too. It talks to what the run took: the terminal (held for the report,
// its input restored before the prompt, its key wait, given back), the files (closed quietly)
// and the system settings (restored). Allocates nothing, so that a run out of memory still ends
// whole. It refers to what it is given and lives no longer than the run that gives it.
class RunEnd final : public FailureHandler {
 public:
  // `close_files` closes whatever the run left open, keeping what was written and raising
  // nothing; `output` is standard output, whose bytes that cannot be written are lost without
  // further effect; `end_process` ends the process with a status and does not return.
  RunEnd(platform::Terminal& terminal, platform::SystemSettings& settings,
         FunctionRef<void()> close_files, FunctionRef<void(std::string_view)> output,
         platform::ConsoleFlags flags, FunctionRef<void(int)> end_process)
      : terminal_(terminal),
        settings_(settings),
        close_files_(close_files),
        output_(output),
        flags_(flags),
        end_process_(end_process) {}

  // A good run's end: gives back what the run took and returns its exit status.
  int end_run();
  // A failed run's end: the report, the files closed, the return prompt when both standard
  // streams are the console, what the run took given back, and the process ended with the
  // failure's status.
  void end_run(const Failure& failure) override;

 private:
  // Gives back the terminal and the system settings as the run found them.
  void restore();

  platform::Terminal& terminal_;
  platform::SystemSettings& settings_;
  FunctionRef<void()> close_files_;
  FunctionRef<void(std::string_view)> output_;
  platform::ConsoleFlags flags_;
  FunctionRef<void(int)> end_process_;
};

}  // namespace pixpage
