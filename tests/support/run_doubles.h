// The clock, the console, the terminal, the process and the system settings a test run works
// with, in the unit tests and in the in-process runs alike: a day that never changes, and records
// of the message lines, colour changes, holds, restores, key waits, the process readied and
// settings switched and restored, in their order; and what a test's end of the process throws to
// come back to the test where the program would have ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "function_ref.h"
#include "generator/console/console.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/system_settings.h"
#include "platform/terminal.h"

namespace pixpage::testing {

// Always the same day, or none: a clock that the system cannot turn into a date. `prepares`
// false stands for a time zone that found no memory.
class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(platform::Date day, bool prepares = true) : day_(day), prepares_(prepares) {}
  explicit FixedClock(std::nullopt_t) {}
  std::optional<platform::Date> today() override { return day_; }
  bool prepare_local_date() override { return prepares_; }

 private:
  std::optional<platform::Date> day_;
  bool prepares_ = true;
};

// Appends each line to `log` followed by "\n" and each colour change as "[colour N]", into a
// string the caller owns (and may have given room beforehand, so that recording allocates
// nothing).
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

 private:
  std::string& log_;
};

// A terminal that appends each hold as "[hold]", each restore of its input as "[restore input]",
// each key wait as "[key wait Nms]" (or calls `at_wait` then, to look at the run as it waits)
// and each restore as "[restore]" to `log`; `can_wait` false stands for a background job. Its
// screen is never asked: the runs that use it write their lines to a RecordingConsole. Recording
// allocates nothing.
class RecordingTerminal final : public platform::Terminal {
 public:
  explicit RecordingTerminal(std::string& log, bool can_wait = true)
      : log_(log), can_wait_(can_wait) {}
  RecordingTerminal(std::string& log, FunctionRef<void()> at_wait) : log_(log), at_wait_(at_wait) {}

  platform::ScreenStart start() override { return {}; }
  std::optional<platform::ScreenStart> recheck() override { return std::nullopt; }
  platform::ScreenSink& sink() override { return no_screen_; }
  void hold() override { log_ += "[hold]"; }
  bool can_wait() const override { return can_wait_; }
  void wait_for_key(std::chrono::milliseconds pause) override {
    ++waits_;
    if (at_wait_) {
      (*at_wait_)();
      return;
    }
    log_ += "[key wait ";
    log_ += std::to_string(pause.count());  // short enough to need no heap
    log_ += "ms]";
  }
  void restore_input() override { log_ += "[restore input]"; }
  void restore() override { log_ += "[restore]"; }
  int waits() const { return waits_; }

 private:
  class NoScreen final : public platform::ScreenSink {
   public:
    void place_cursor(int, int) override {}
    void set_colour(platform::TextColour) override {}
    void put_bytes(std::string_view) override {}
    void scroll_up(int) override {}
    void put_line(std::string_view) override {}
    void reset_colour() override {}
    void flush() override {}
  };

  std::string& log_;
  std::optional<FunctionRef<void()>> at_wait_;
  bool can_wait_ = true;
  int waits_ = 0;
  NoScreen no_screen_;
};

// Counts the switches of the system settings for the run and their restores, and appends them
// as "[switch]" and "[restore settings]" to `log` when it is given one.
class RecordingSettings final : public platform::SystemSettings {
 public:
  RecordingSettings() = default;
  explicit RecordingSettings(std::string& log) : log_(&log) {}
  void switch_for_run() override {
    ++switches_;
    if (log_ != nullptr) *log_ += "[switch]";
  }
  void restore() override {
    ++restores_;
    if (log_ != nullptr) *log_ += "[restore settings]";
  }
  int switches() const { return switches_; }
  int restores() const { return restores_; }

 private:
  std::string* log_ = nullptr;
  int switches_ = 0;
  int restores_ = 0;
};

struct ProcessEnded {
  int status;
};

// Counts the readying of the process for the run and appends it as "[prepare]", and its end as
// "[end N]", to `log` when it is given one; the end throws ProcessEnded.
class RecordingProcess final : public platform::Process {
 public:
  RecordingProcess() = default;
  explicit RecordingProcess(std::string& log) : log_(&log) {}
  void prepare_for_run() override {
    ++prepares_;
    if (log_ != nullptr) *log_ += "[prepare]";
  }
  void end(int status) override {
    if (log_ != nullptr) {
      *log_ += "[end ";
      *log_ += std::to_string(status);  // short enough to need no heap
      *log_ += ']';
    }
    throw ProcessEnded{status};
  }
  int prepares() const { return prepares_; }

 private:
  std::string* log_ = nullptr;
  int prepares_ = 0;
};

}  // namespace pixpage::testing
