#include "generator/console/screen_console.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/processor.h"
#include "platform/system_settings.h"
#include "platform/terminal.h"
#include "program.h"

int main() {
  using namespace pixpage;
  // Touches the terminal from the start of the run on.
  ScreenConsole screen(platform::system_terminal());
  return run_program({platform::system_file_system(), platform::system_clock(),
                      platform::detect_console_flags(), screen, platform::terminal_keyboard(),
                      platform::system_process(), platform::system_settings(),
                      platform::detect_processor()});
}
