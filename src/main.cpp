#include <memory>
#include <string_view>

#include "failure/end_of_run.h"
#include "failure/exit_status.h"
#include "failure/failure.h"
#include "failure/startup.h"
#include "generator/driver.h"
#include "generator/redirected_console.h"
#include "generator/screen_console.h"
#include "platform/clock.h"
#include "platform/console_flags.h"
#include "platform/file.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/terminal.h"

int main() {
  using namespace pixpage;
  const platform::ConsoleFlags flags = platform::detect_console_flags();
  // The screen console touches the terminal only once it is used, and its destructor hands
  // the terminal back on every return from here.
  ScreenConsole screen(platform::posix_terminal());
  RedirectedConsole redirected(platform::write_standard_output);
  Console& console = flags.output_is_console ? static_cast<Console&>(screen) : redirected;
  std::unique_ptr<Driver> driver;
  try {
    run_startup_checks([&] {
      driver = std::make_unique<Driver>(platform::posix_file_system(), platform::system_clock(),
                                        console);
    });
    driver->run();
    return kExitSuccess;
  } catch (const Failure& failure) {
    const auto write = [](std::string_view bytes) { platform::write_standard_output(bytes); };
    const auto close_open_files = [&] {
      if (driver) driver->close_after_failure();
    };
    return end_failed_run(failure, {write, flags, platform::terminal_keyboard(), close_open_files});
  } catch (...) {
    screen.restore();
    throw;
  }
}
