#include "failure/end_of_run.h"

#include <cstdlib>

#include "failure/catalogue.h"
#include "failure/report.h"

namespace pixpage {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool shows_return_prompt(const Failure& failure, platform::ConsoleFlags flags) {
  return failure.code != 0 && failure.code < error::kFirstStartupCode && flags.input_is_console &&
         flags.output_is_console;
}

}  // namespace

int RunEnd::end_run() {
  resources_.restore();
  return kExitSuccess;
}

void RunEnd::end_run(const Failure& failure) {
  resources_.hold_console();
  write_report(failure, output_);
  resources_.close_quietly();
  if (shows_return_prompt(failure, flags_) && keyboard_.can_wait()) {
    // Before the prompt is shown: what is typed while this waits was typed before it.
    resources_.restore_input();
    output_(kLineEnd);
    output_(*catalogue::lookup(catalogue::kHitAnyKey));
    keyboard_.wait_for_key(kPromptPause);
    output_(kLineEnd);
  }
  resources_.restore();
  end_process_(exit_status_for(failure));
  std::abort();  // an end_process that returns has left nothing to go back to
}

}  // namespace pixpage
