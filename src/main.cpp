#include "failure/exit_status.h"
#include "failure/failure.h"
#include "failure/report.h"
#include "generator/driver.h"
#include "generator/redirected_console.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/process.h"

int main() {
  using namespace pixpage;
  platform::ignore_write_signals();
  RedirectedConsole console(platform::write_standard_output);
  Driver driver(platform::posix_file_system(), platform::system_clock(), console);
  try {
    driver.run();
    return kExitSuccess;
  } catch (const Failure& failure) {
    platform::write_standard_output(format_report(failure));
    driver.close_after_failure();
    return exit_status_for(failure);
  }
}
