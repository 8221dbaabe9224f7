#include "failure/end_of_run.h"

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

int end_failed_run(const Failure& failure, const FailedRunEnd& end) {
  end.hold_console();
  write_report(failure, end.output);
  end.close_quietly();
  if (shows_return_prompt(failure, end.flags) && end.keyboard.can_wait()) {
    // Before the prompt is shown: what is typed while this waits was typed before it.
    end.restore_input();
    end.output(kLineEnd);
    end.output(*catalogue::lookup(catalogue::kHitAnyKey));
    end.keyboard.wait_for_key(kPromptPause);
    end.output(kLineEnd);
  }
  return exit_status_for(failure);
}

}  // namespace pixpage
