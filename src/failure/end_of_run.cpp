#include "failure/end_of_run.h"

#include <cstdlib>

#include "failure/catalogue.h"
#include "failure/report.h"

namespace pixpage {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool shows_return_prompt(platform::ConsoleFlags flags) {
  return flags.input_is_console && flags.output_is_console;
}

}  // namespace

int RunEnd::end_run() {
  restore();
  return kExitSuccess;
}

void RunEnd::end_run(const Failure& failure) {
  // The report and the prompt go to the terminal while this run alone holds it, whichever
  // console its lines went to.
  terminal_.hold();
  write_report(failure, output_);
  close_files_();
  if (shows_return_prompt(flags_) && terminal_.can_wait()) {
    // Before the prompt is shown: what is typed while this waits was typed before it.
    terminal_.restore_input();
    output_(kLineEnd);
    output_(*catalogue::lookup(catalogue::kHitAnyKey));
    terminal_.wait_for_key(kPromptPause);
    output_(kLineEnd);
  }
  restore();
  end_process_(exit_status_for(failure));
  std::abort();  // an end_process that returns has left nothing to go back to
}

void RunEnd::restore() {
  terminal_.restore();
  settings_.restore();
}

}  // namespace pixpage
