// A whole run in this process: the program's own top over a memory file system, with everything
// it prints recorded and its end of the process brought back to the test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_file_system.h"

namespace pixpage::testing {

inline constexpr std::string_view kListName = "giffar.txt";
inline constexpr std::string_view kPageName = "mygifs.htm";

struct InProcessResult {
  InProcessResult();    // with room reserved, so that recording allocates nothing
  std::string output;   // standard output: the report and the return prompt
  std::string console;  // the run's message lines and colours, and the terminal held and restored
  int exit_status = -1;
  int key_waits = 0;
  int open_files_at_key_wait = -1;  // files still open when the return prompt waited
  int settings_switched = 0;        // the system settings switched for the run, and restored
  int settings_restored = 0;
  int process_prepared = 0;  // the process readied for the run
};

// Runs the program from the start-up checks to the exit status. Nothing here allocates once the
// run has begun, so that allocation faults land only in the program's own code.
InProcessResult run_in_process(MemoryFileSystem& files);
// The same into a result made beforehand.
void run_in_process(MemoryFileSystem& files, InProcessResult& result);

// A run failure's report taken apart: "\r\n" TEXT " in module PIXPAGE  at address "
// GROUP ":" STEP "\r\n", then whatever followed it. Empty unless the output has that form,
// with four upper-case hexadecimal digits on each side of the colon.
struct ParsedReport {
  std::string text;
  std::string group;
  std::string step;
  std::string after;
};
std::optional<ParsedReport> parse_report(std::string_view output);

// The page a complete run writes for these names of plain bytes (support/plain_page.h), on the
// date of run_in_process's clock, and its blocks: one per name, the footer last.
std::string full_page(const std::vector<std::string>& names);
std::vector<std::string> page_blocks(const std::vector<std::string>& names);

}  // namespace pixpage::testing
