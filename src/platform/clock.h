// The local date of the system clock.
#pragma once

namespace pixpage::platform {

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() = 0;
};

Clock& system_clock();

}  // namespace pixpage::platform
