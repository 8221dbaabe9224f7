// The process itself: its standard streams, whether they are the console, the start-up settings
// the run depends on, and its end.
#pragma once

#include <string_view>

namespace pixpage::platform {

struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
};

// Decided once at start: a stream counts as the console when it is a terminal that is the
// controlling terminal of this process's session. A file, a pipe, /dev/null or another
// terminal does not.
ConsoleFlags detect_console_flags();

// Writes all of `bytes` to standard output, giving up silently when the output refuses them.
void write_standard_output(std::string_view bytes);

// A closed standard handle would be taken by the next file opened, and what is written to that
// handle would land in the file: the null device takes the place of every closed one.
void take_closed_standard_handles();

// A closed pipe or a file-size limit then comes back from a write as an error instead of
// ending the process.
void ignore_write_signals();

// Ends the process with `status` at once, from wherever it is called.
[[noreturn]] void end_process(int status);

}  // namespace pixpage::platform
