// Whether standard input and standard output are this process's own terminal.
#pragma once

namespace pixpage::platform {

struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
};

// Decided once at start: a stream counts as the console when it is a terminal that is the
// controlling terminal of this process's session. A file, a pipe, /dev/null or another
// terminal does not.
ConsoleFlags detect_console_flags();

}  // namespace pixpage::platform
