// The process itself: its standard streams, whether they are the console, the start-up settings
// the run depends on, and its end.
#pragma once

#include <string_view>

namespace pixpage::platform {

struct ConsoleFlags {
  bool input_is_console = false;
  bool output_is_console = false;
  // Standard output is a terminal, the console or not: a run in a session of its own (setsid)
  // still shares that terminal with the runs on it.
  bool output_is_terminal = false;
};

// Decided once at start: a stream counts as the console when it is a terminal that is the
// controlling terminal of this process's session. A file, a pipe, /dev/null or another
// terminal does not.
ConsoleFlags detect_console_flags();

// Writes all of `bytes` to standard output, giving up silently when the output refuses them.
// The call the terminal's screen and the file system's standard output make; the run itself
// writes through FileSystem::write_standard_output.
void write_standard_output(std::string_view bytes);

// What the run does to its own process: abstract so that a run inside a test's process leaves
// that process's handles, signals and end alone.
class Process {
 public:
  virtual ~Process() = default;
  // Readies the standard handles and the signals before the run opens a file. A closed standard
  // handle would be taken by the next file opened, and what is written to that handle would
  // land in the file: the null device takes the place of every closed one. A closed pipe or a
  // file-size limit then comes back from a write as an error instead of ending the process.
  virtual void prepare_for_run() = 0;
  // Ends the process with `status` at once, from wherever it is called; does not return.
  virtual void end(int status) = 0;
};

// This process.
Process& system_process();

}  // namespace pixpage::platform
