/*
 * Runs the program's top against recording doubles and gathers what they saw into one result, and
 * provides the means to check it. The doubles live only for the run, so their counts are copied
 * out before it returns. The parser splits a failure report into its parts, and the expected pages
 * are built with the same date as the run's clock.
 */
#include "in_process/in_process_run.h"

#include "program.h"
#include "support/plain_page.h"
#include "support/run_doubles.h"

namespace pixpage::testing {
namespace {

constexpr platform::Date kDate{2001, 3, 5};
constexpr std::size_t kRoom = 4096;

}  // namespace

InProcessResult::InProcessResult() {
  output.reserve(kRoom);
  console.reserve(kRoom);
}

InProcessResult run_in_process(MemoryFileSystem& files) {
  InProcessResult result;
  run_in_process(files, result);
  return result;
}

void run_in_process(MemoryFileSystem& files, InProcessResult& result) {
  FixedClock clock(kDate);
  // Console and terminal record into the same string, which keeps the order of messages and
  // terminal actions visible to a test.
  RecordingConsole console(result.console);
  const auto note_open_files = [&] { result.open_files_at_key_wait = files.open_files; };
  RecordingTerminal terminal(result.console, note_open_files);
  files.output = &result.output;
  RecordingProcess process;
  RecordingSettings settings;
  try {
    // Both streams the console, so a run failure shows the prompt: counted in key_waits.
    result.exit_status =
        run_program({files, clock, {true, true}, console, terminal, process, settings});
  } catch (const ProcessEnded& ended) {
    // The end of the process arrives as an exception, so both ways out of the run go on to the
    // copying below.
    result.exit_status = ended.status;
  }
  // The file system belongs to the caller and may outlive the result, so it must not keep a
  // pointer into it.
  files.output = nullptr;
  result.process_prepared = process.prepares();
  result.key_waits = terminal.waits();
  result.settings_switched = settings.switches();
  result.settings_restored = settings.restores();
}

std::optional<ParsedReport> parse_report(std::string_view output) {
  constexpr std::string_view kLineEnd = "\r\n";
  constexpr std::string_view kMiddle = " in module PIXPAGE  at address ";
  const auto hex4 = [](std::string_view digits) {
    return digits.size() == 4 && digits.find_first_not_of("0123456789ABCDEF") == digits.npos;
  };
  if (!output.starts_with(kLineEnd)) return std::nullopt;
  output.remove_prefix(kLineEnd.size());
  const std::size_t middle = output.find(kMiddle);
  if (middle == output.npos) return std::nullopt;
  ParsedReport report;
  report.text = output.substr(0, middle);
  // find_first_of matches either character of the line end, so a lone carriage return or line feed
  // also rejects the text.
  if (report.text.empty() || report.text.find_first_of(kLineEnd) != std::string::npos) {
    return std::nullopt;
  }
  output.remove_prefix(middle + kMiddle.size());
  // In "5049:0012\r\n" the colon is at 4, the second group at 5 to 8 and the line end at 9, 11
  // characters in all. The length is tested first because the indexing after it relies on it.
  if (output.size() < 11 || output[4] != ':' || output.substr(9, 2) != kLineEnd ||
      !hex4(output.substr(0, 4)) || !hex4(output.substr(5, 4))) {
    return std::nullopt;
  }
  report.group = output.substr(0, 4);
  report.step = output.substr(5, 4);
  report.after = output.substr(11);
  return report;
}

std::vector<std::string> page_blocks(const std::vector<std::string>& names) {
  return plain_blocks(names, kDate);
}

std::string full_page(const std::vector<std::string>& names) {
  return plain_page(names, kDate);
}

}  // namespace pixpage::testing
