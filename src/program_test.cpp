#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/driver.h"
#include "support/memory_file_system.h"
#include "support/run_doubles.h"

namespace pixpage {
namespace {

using testing::FixedClock;
using testing::MemoryFileSystem;
using testing::ProcessEnded;
using testing::RecordingConsole;
using testing::RecordingProcess;
using testing::RecordingSettings;
using testing::RecordingTerminal;

const std::string kClosing{kClosingMessage};
const std::string kNotFound = "\r\nFile not found in module PIXPAGE  at address 5049:0010\r\n";
const std::string kPrompt =
    "[restore input]\r\nHit any key to return to system[key wait 250ms]\r\n";

// Message lines go to the screen when standard output is the console and through standard
// output otherwise, where the terminal is held for them all the same (it may be a terminal the
// run's session does not own); a failed run holds the terminal for its report, prompts when
// both streams are the console, restores the terminal and only then ends the process with the
// failure's status. The process is readied first, through the platform the run is given;
// standard output that is the list gets nothing.
TEST(Program, ConsoleChoiceAndTheOrderOfTheEnd) {
  struct Case {
    bool list_exists;
    platform::ConsoleFlags flags;
    std::string log;
    int status;
    std::string standard_output = {};  // the file standard output writes into
    bool clock_prepares = true;
  };
  const std::string start = "[prepare][switch]";
  const std::vector<Case> cases{
      {true,
       {true, true},
       start + "[colour 14]" + kClosing + "\n[colour 7][restore][restore settings]",
       0},
      {true,
       {false, true},
       start + "[colour 14]" + kClosing + "\n[colour 7][restore][restore settings]",
       0},
      {true, {true, false}, start + "[hold]" + kClosing + "\r\n[restore][restore settings]", 0},
      {false,
       {true, true},
       start + "[hold]" + kNotFound + kPrompt + "[restore][restore settings][end 53]",
       53},
      {false,
       {false, true},
       start + "[hold]" + kNotFound + "[restore][restore settings][end 53]",
       53},
      {false,
       {true, false},
       start + "[hold]" + kNotFound + "[restore][restore settings][end 53]",
       53},
      // `pixpage >> giffar.txt`: neither the message nor a report lands in the list.
      {true, {true, false}, start + "[hold][restore][restore settings]", 0, "giffar.txt"},
      {true, {true, false}, start + "[hold][restore][restore settings]", 0, "mygifs.htm"},
      {true,
       {true, false},
       start + "[hold]" + kClosing + "\r\n[restore][restore settings]",
       0,
       "other"},
      // No memory for the time zone: the run ends before its first step.
      {true,
       {true, true},
       start + "[hold]\r\nOut of memory in module PIXPAGE  at address 5049:0001\r\n" + kPrompt +
           "[restore][restore settings][end 7]",
       7,
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "list " << c.list_exists << ", input console " << c.flags.input_is_console
                 << ", output console " << c.flags.output_is_console << ", output into '"
                 << c.standard_output << "', clock prepares " << c.clock_prepares);
    MemoryFileSystem files;
    if (c.list_exists) files.files["giffar.txt"].bytes = "a.gif\r\n";
    FixedClock clock({2001, 3, 5}, c.clock_prepares);
    std::string log;
    // Every part of the platform writes into one log, to show the order.
    files.output = &log;
    files.standard_output = c.standard_output;
    RecordingConsole screen(log);
    RecordingTerminal terminal(log);
    RecordingProcess process(log);
    RecordingSettings settings(log);
    int status = -1;
    try {
      status = run_program({files, clock, c.flags, screen, terminal, process, settings});
    } catch (const ProcessEnded& ended) {
      status = ended.status;
    }
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(status, c.status);
    if (c.list_exists) {
      EXPECT_EQ(files.files.at("giffar.txt").bytes, "a.gif\r\n");
    }
  }
}

}  // namespace
}  // namespace pixpage
