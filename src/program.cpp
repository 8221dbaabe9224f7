#include "program.h"

#include "failure/end_of_run.h"
#include "failure/failure.h"
#include "generator/console/redirected_console.h"
#include "generator/driver.h"

namespace pixpage {
namespace {

// Made before the first step. A system-version check, a floating-point start-up check and a
// check of the memory given to the process have nothing to test on the systems this is built
// for: they are not made, and nothing reports their failures.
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
  RedirectedConsole redirected(platform.terminal, output);
  Console& console = platform.flags.output_is_console ? platform.screen : redirected;
  Driver driver(platform.files, platform.clock, console, scan_form_for(platform.processor));
  const auto close_files = [&driver] { driver.close_quietly(); };
  RunEnd end(platform.terminal, platform.settings, close_files, output, platform.flags,
             end_process);
  const FailureHandlerScope handling(end);
  run_startup_checks(platform);
  console.start();
  driver.run();
  return end.end_run();
}

}  // namespace pixpage
