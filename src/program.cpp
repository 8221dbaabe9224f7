#include "program.h"

#include "failure/end_of_run.h"
#include "failure/failure.h"
#include "generator/console/redirected_console.h"
#include "generator/driver.h"

namespace pixpage {
namespace {

// What the run has taken, as its end gives it back: the console the message lines go to, the
// driver's files, the screen and the system settings.
class TakenByRun final : public RunResources {
 public:
  TakenByRun(const RunPlatform& platform, Console& console, Driver& driver)
      : platform_(platform), console_(console), driver_(driver) {}

  void hold_console() override {
    console_.hold();
    console_.show_own_colours();
  }
  void close_quietly() override { driver_.close_quietly(); }
  void restore_input() override { platform_.screen.restore_input(); }
  void restore() override {
    platform_.screen.restore();
    platform_.settings.restore();
  }

 private:
  const RunPlatform& platform_;
  // Where the message lines go, and so the report.
  Console& console_;
  Driver& driver_;
};

// Made before the first step. A system-version check, a floating-point start-up check and a
// check of the memory given to the process have nothing to test on the systems this is built
// for and are not made; their texts stay in the catalogue.
void run_startup_checks(const RunPlatform& platform) {
  platform.process.prepare_for_run();
  platform.settings.switch_for_run();
  if (!platform.clock.prepare_local_date()) raise_failure(error::kOutOfMemory, Step::kStartup);
}

}  // namespace

int run_program(const RunPlatform& platform) {
  // Standard output that is the list or the page gets nothing, and the exit status alone tells
  // the outcome: the file system knows.
  const auto output = [&files = platform.files](std::string_view bytes) {
    files.write_standard_output(bytes);
  };
  const auto end_process = [&process = platform.process](int status) { process.end(status); };
  RedirectedConsole redirected(output);
  Console& console = platform.flags.output_is_console ? platform.screen : redirected;
  Driver driver(platform.files, platform.clock, console, scan_form_for(platform.processor));
  TakenByRun taken(platform, console, driver);
  RunEnd end(taken, output, platform.flags, platform.keyboard, end_process);
  const FailureHandlerScope handling(end);
  run_startup_checks(platform);
  console.start();
  driver.run();
  return end.end_run();
}

}  // namespace pixpage
