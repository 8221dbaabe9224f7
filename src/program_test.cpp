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
using testing::RecordingKeyboard;
using testing::RecordingSettings;

const std::string kClosing{kClosingMessage};
const std::string kNotFound = "\r\nFile not found in module PIXPAGE  at address 5049:0010\r\n";
const std::string kPrompt =
    "[restore input]\r\nHit any key to return to system[key wait 250ms]\r\n";

// Message lines go to the screen when standard output is the console and through standard
// output otherwise; a failed run reports, prompts when both streams are the console, restores
// the screen and only then ends the process with the failure's status.
TEST(Program, ConsoleChoiceAndTheOrderOfTheEnd) {
  struct Case {
    bool list_exists;
    platform::ConsoleFlags flags;
    std::string log;
    int status;
  };
  const std::vector<Case> cases{
      {true,
       {true, true},
       "[switch][colour 14]" + kClosing + "\n[colour 7][restore][restore settings]",
       0},
      {true,
       {false, true},
       "[switch][colour 14]" + kClosing + "\n[colour 7][restore][restore settings]",
       0},
      {true, {true, false}, "[switch]" + kClosing + "\r\n[restore][restore settings]", 0},
      {false,
       {true, true},
       "[switch][hold][own colours]" + kNotFound + kPrompt + "[restore][restore settings][end 53]",
       53},
      {false,
       {false, true},
       "[switch][hold][own colours]" + kNotFound + "[restore][restore settings][end 53]",
       53},
      {false, {true, false}, "[switch]" + kNotFound + "[restore][restore settings][end 53]", 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "list " << c.list_exists << ", input console " << c.flags.input_is_console
                 << ", output console " << c.flags.output_is_console);
    MemoryFileSystem files;
    if (c.list_exists) files.files["giffar.txt"].bytes = "a.gif\r\n";
    FixedClock clock({2001, 3, 5});
    std::string log;
    // Every part of the platform writes into one log, to show the order.
    RecordingConsole screen(log);
    RecordingKeyboard keyboard(log);
    RecordingSettings settings(log);
    const auto output = [&](std::string_view bytes) { log += bytes; };
    const auto end_process = [&](int status) {
      log += "[end " + std::to_string(status) + "]";
      throw ProcessEnded{status};
    };
    int status = -1;
    try {
      status =
          run_program({files, clock, c.flags, screen, keyboard, output, end_process, settings});
    } catch (const ProcessEnded& ended) {
      status = ended.status;
    }
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace pixpage
