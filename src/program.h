// The program from its start-up checks to its exit status, over the platform it is given: main
// passes the real one, the in-process tests their doubles.
#pragma once

#include "generator/console/console.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/processor.h"
#include "platform/system_settings.h"
#include "platform/terminal.h"

namespace pixpage {

// The system as a run sees it: every call the run makes to the system goes through one of these
// (the signal handlers aside, which the system calls).
struct RunPlatform {
  // The list, the page, and standard output: the report, the return prompt, and message lines
  // when it is not the console.
  platform::FileSystem& files;
  platform::Clock& clock;
  platform::ConsoleFlags flags;
  // Where message lines go when standard output is the console: the screen console over
  // `terminal`.
  Console& screen;
  // The terminal: held for every line, report and prompt that goes to it, its key wait for the
  // return prompt, and given back when the run ends, either way.
  platform::Terminal& terminal;
  // Readied before the first file is opened; ended with the status of a failed run.
  platform::Process& process;
  // Switched at start, restored at the end of every run, good or failed.
  platform::SystemSettings& settings;
  // What the scans of the names may use, decided once by main; a run in a test's process takes
  // what every processor has.
  platform::Processor processor{};
};

// Runs the program. Both a good and a failed run end in RunEnd (failure/end_of_run.h): a good
// run returns its exit status from there; a failed one gets its report, the open files closed,
// the return prompt when both standard streams are the console, the screen and the settings
// restored, and the process ended with the failure's status.
// Nothing here takes memory from the heap.
int run_program(const RunPlatform& platform);

}  // namespace pixpage
