#include "failure/exit_status.h"
#include "failure/failure.h"
#include "failure/report.h"
#include "generator/driver.h"
#include "generator/redirected_console.h"
#include "generator/screen_console.h"
#include "platform/clock.h"
#include "platform/console_flags.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/terminal.h"

int main() {
  using namespace pixpage;
  platform::ignore_write_signals();
  const platform::ConsoleFlags flags = platform::detect_console_flags();
  // The screen console touches the terminal only once it is used, and its destructor hands
  // the terminal back on every return from here.
  ScreenConsole screen(platform::posix_terminal());
  RedirectedConsole redirected(platform::write_standard_output);
  Console& console = flags.output_is_console ? static_cast<Console&>(screen) : redirected;
  Driver driver(platform::posix_file_system(), platform::system_clock(), console);
  try {
    driver.run();
    return kExitSuccess;
  } catch (const Failure& failure) {
    platform::write_standard_output(format_report(failure));
    driver.close_after_failure();
    return exit_status_for(failure);
  } catch (...) {
    screen.restore();
    throw;
  }
}
