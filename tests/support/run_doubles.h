// The clock, the console, the keyboard and the system settings a test run works with: a
// day that never changes, and records of the message lines, colour changes, restores, key
// waits and settings switched and restored, in their order; and what a test's end of the
// process throws to come back to the test where the program would have ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator/console.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/system_settings.h"

namespace pixpage::testing {

// Always the same day, or none: a clock that the system cannot turn into a date.
class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(platform::Date day) : day_(day) {}
  explicit FixedClock(std::nullopt_t) {}
  std::optional<platform::Date> today() override { return day_; }

 private:
  std::optional<platform::Date> day_;
};

// Appends each line to `log` followed by "\n", each colour change as "[colour N]", the hold
// before a report as "[hold]", each restore of the input as "[restore input]" and each restore
// of the console as "[restore]", into a string the caller owns (and may have given room beforehand,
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
  void hold() override { log_ += "[hold]"; }
  void restore_input() override { log_ += "[restore input]"; }
  void restore() override { log_ += "[restore]"; }

 private:
  std::string& log_;
};

// Appends each key wait as "[key wait Nms]" to `log`; `can_wait` false stands for a background
// job.
class RecordingKeyboard final : public platform::Keyboard {
 public:
  explicit RecordingKeyboard(std::string& log, bool can_wait = true)
      : log_(log), can_wait_(can_wait) {}
  void wait_for_key(std::chrono::milliseconds pause) override {
    log_ += "[key wait " + std::to_string(pause.count()) + "ms]";
  }
  bool can_wait() const override { return can_wait_; }

 private:
  std::string& log_;
  bool can_wait_;
};

// Appends "[switch]" and "[restore settings]" to `log` as the system settings are switched for
// the run and restored.
class RecordingSettings final : public platform::SystemSettings {
 public:
  explicit RecordingSettings(std::string& log) : log_(log) {}
  void switch_for_run() override { log_ += "[switch]"; }
  void restore() override { log_ += "[restore settings]"; }

 private:
  std::string& log_;
};

struct ProcessEnded {
  int status;
};

}  // namespace pixpage::testing
