/*
 * Runs the program's driver inside the test process on a file system in memory, with a fixed date,
 * a recorded console and a keyboard that never blocks. A run that throws Failure goes through
 * end_failed_run, so its report and exit status land in the same InProcessResult as those of a
 * good run. The other functions take that report apart and build the page a run should leave.
 */
#include "fault/in_process_run.h"

#include <memory>

#include "failure/end_of_run.h"
#include "failure/exit_status.h"
#include "failure/failure.h"
#include "failure/startup.h"
#include "generator/console.h"
#include "generator/driver.h"
#include "support/page_blocks.h"

namespace pixpage::testing {
namespace {

constexpr platform::Date kDate{2001, 3, 5};
constexpr std::size_t kRoom = 4096;

class FixedClock final : public platform::Clock {
 public:
  platform::Date today() override { return kDate; }
};

class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(std::string& lines) : lines_(lines) {}
  void write_line(std::string_view text) override {
    lines_ += text;
    lines_ += '\n';
  }
  void set_colour(int) override {}

 private:
  std::string& lines_;
};

// Returns from a wait at once, noting how many files are open at that moment; a later wait
// overwrites the number.
class CountingKeyboard final : public platform::Keyboard {
 public:
  CountingKeyboard(const MemoryFileSystem& files, InProcessResult& result)
      : files_(files), result_(result) {}
  void wait_for_key(std::chrono::milliseconds) override {
    ++result_.key_waits;
    result_.open_files_at_key_wait = files_.open_files;
  }

 private:
  const MemoryFileSystem& files_;
  InProcessResult& result_;
};

}  // namespace

// Room is taken before the run, so that appending up to 4096 bytes to either string allocates
// nothing while a test makes allocations fail.
InProcessResult::InProcessResult() {
  output.reserve(kRoom);
  console.reserve(kRoom);
}

InProcessResult run_in_process(MemoryFileSystem& files) {
  InProcessResult result;
  run_in_process(files, result);
  return result;
}

// The caller owns the result, so it can be built before allocations start to fail. Exceptions
// other than Failure pass through to the caller.
void run_in_process(MemoryFileSystem& files, InProcessResult& result) {
  FixedClock clock;
  RecordingConsole console(result.console);
  CountingKeyboard keyboard(files, result);
  // Declared outside the try block so that the handler can still close the driver's files. It
  // stays null when building the driver throws.
  std::unique_ptr<Driver> driver;
  try {
    run_startup_checks([&] { driver = std::make_unique<Driver>(files, clock, console); });
    driver->run();
    result.exit_status = kExitSuccess;
  } catch (const Failure& failure) {
    // Both streams the console, so a run failure shows the prompt: counted in key_waits.
    result.exit_status =
        end_failed_run(failure, {[&](std::string_view bytes) { result.output += bytes; },
                                 {true, true},
                                 keyboard,
                                 [&] {
                                   if (driver) driver->close_after_failure();
                                 }});
  }
}

// Accepts output only if a report opens it: "\r\nDisk full in module PIXPAGE  at address
// 5049:0050\r\n" gives text "Disk full", group "5049" and step "0050". Whatever follows goes to
// `after`, unchecked.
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
  if (report.text.empty() || report.text.find_first_of(kLineEnd) != std::string::npos) {
    return std::nullopt;
  }
  output.remove_prefix(middle + kMiddle.size());
  // Group, colon, step and line end take 4 + 1 + 4 + 2 = 11 characters; the length is tested first
  // so that the fixed positions exist.
  if (output.size() < 11 || output[4] != ':' || output.substr(9, 2) != kLineEnd ||
      !hex4(output.substr(0, 4)) || !hex4(output.substr(5, 4))) {
    return std::nullopt;
  }
  report.group = output.substr(0, 4);
  report.step = output.substr(5, 4);
  report.after = output.substr(11);
  return report;
}

std::vector<std::string> entry_blocks(const std::vector<std::string>& names) {
  std::vector<std::string> blocks;
  for (const std::string& name : names) blocks.push_back(entry_block(name));
  return blocks;
}

// The footer is built from the date FixedClock gives the run, so the two pages can be compared
// byte for byte. Without names the page is the footer alone.
std::string full_page(const std::vector<std::string>& names) {
  std::string page;
  for (const std::string& block : entry_blocks(names)) page += block;
  return page + footer_block(kDate);
}

}  // namespace pixpage::testing
