/*
 * Runs the program on the system terminal, handing it the platform's file system, clock, process,
 * settings and processor.
 */
#include "generator/console/screen_console.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/processor.h"
#include "platform/system_settings.h"
#include "platform/terminal.h"
#include "program.h"

int main() {
  using namespace pixpage;
  const platform::ConsoleFlags flags = platform::detect_console_flags();
  // The console lives inside the callback, so its destructor restores the terminal after
  // run_program returns and before the callback ends.
  return platform::with_system_terminal(flags, [flags](platform::Terminal& terminal) {
    // Touches the terminal from the start of the run on.
    ScreenConsole screen(terminal);
    return run_program({platform::system_file_system(), platform::system_clock(), flags, screen,
                        terminal, platform::system_process(), platform::system_settings(),
                        platform::detect_processor()});
  });
}
