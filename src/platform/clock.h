// The local date of the system clock.
#pragma once

#include <optional>

namespace pixpage::platform {

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  // None when the system cannot turn its clock into a local date: a time beyond the years its
  // calendar counts.
  virtual std::optional<Date> today() = 0;
  // Sets up what the local date needs (the time zone) before the run, so that asking for the
  // date later takes no memory. False when there was no memory for it: the date would then come
  // out in UTC without a word. A clock that needs nothing set up is ready as it is.
  virtual bool prepare_local_date() { return true; }
};

Clock& system_clock();

}  // namespace pixpage::platform
