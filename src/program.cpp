#include "program.h"

#include <cstdlib>

#include "failure/end_of_run.h"
#include "failure/failure.h"
#include "generator/driver.h"
#include "generator/redirected_console.h"

namespace pixpage {
namespace {

// Restores the screen and the system settings as the run found them, after a good run or a
// failed one.
void restore(const RunPlatform& platform) {
  platform.screen.restore();
  platform.settings.restore();
}

// The end of a failed run, registered for as long as the run goes on.
class RunEnd final : public FailureHandler {
 public:
  RunEnd(const RunPlatform& platform, FunctionRef<void(std::string_view)> output, Console& console,
         Driver& driver)
      : platform_(platform), output_(output), console_(console), driver_(driver) {}

  void end_run(const Failure& failure) override {
    const int status =
        end_failed_run(failure, {output_, platform_.flags, platform_.keyboard,
                                 [this] { console_.hold(); }, [this] { driver_.close_quietly(); },
                                 [this] { platform_.screen.restore_input(); }});
    restore(platform_);
    platform_.end_process(status);
    std::abort();  // an end_process that returns has left nothing to go back to
  }

 private:
  const RunPlatform& platform_;
  FunctionRef<void(std::string_view)> output_;
  // Where the message lines go, and so the report.
  Console& console_;
  Driver& driver_;
};

// Made before the first step. A system-version check, a floating-point start-up check and a
// check of the memory given to the process have nothing to test on the systems this is built
// for and are not made; their texts stay in the catalogue.
void run_startup_checks(platform::SystemSettings& settings) {
  platform::take_closed_standard_handles();
  platform::ignore_write_signals();
  settings.switch_for_run();
  if (!platform::prepare_local_date()) raise_failure(error::kOutOfMemory, Step::kStartup);
}

}  // namespace

int run_program(const RunPlatform& platform) {
  // Standard output that is the list or the page would take the message or the report into
  // that file; it gets nothing then, and the exit status alone tells the outcome.
  const auto output = [&platform](std::string_view bytes) {
    if (!platform.files.opened_standard_output()) platform.output(bytes);
  };
  RedirectedConsole redirected(output);
  Console& console = platform.flags.output_is_console ? platform.screen : redirected;
  Driver driver(platform.files, platform.clock, console);
  RunEnd end(platform, output, console, driver);
  const FailureHandlerScope handling(end);
  run_startup_checks(platform.settings);
  console.start();
  driver.run();
  restore(platform);
  return kExitSuccess;
}

}  // namespace pixpage
