// The clock and the console a test run works with: a day that never changes, and a record of
// the message lines, colour changes and hand-backs in their order; and what a test's end of the
// process throws to come back to the test where the program would have ended.
#pragma once

#include <string>
#include <string_view>

#include "generator/console.h"
#include "platform/clock.h"

namespace pixpage::testing {

class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(platform::Date day) : day_(day) {}
  platform::Date today() override { return day_; }

 private:
  platform::Date day_;
};

// Appends each line to `log` followed by "\n", each colour change as "[colour N]" and each
// hand-back as "[restore]", into a string the caller owns (and may have given room beforehand,
// so that recording allocates nothing).
class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(std::string& log) : log_(log) {}
  void write_line(std::string_view text) override {
    log_ += text;
    log_ += '\n';
  }
  void set_colour(int foreground) override {
    log_ += "[colour ";
    log_ += std::to_string(foreground);  // short enough to need no heap
    log_ += ']';
  }
  void restore() override { log_ += "[restore]"; }

 private:
  std::string& log_;
};

struct ProcessEnded {
  int status;
};

}  // namespace pixpage::testing
