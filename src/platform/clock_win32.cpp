#include <windows.h>

#include "platform/clock.h"

namespace pixpage::platform {
namespace {

class SystemClock final : public Clock {
 public:
  // Windows keeps its clock within the years 1601 to 30827, each of which has a local date, and
  // keeps the zone itself: there is nothing to set up.
  std::optional<Date> today() override {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return Date{local.wYear, local.wMonth, local.wDay};
  }
};

}  // namespace

Clock& system_clock() {
  static SystemClock instance;
  return instance;
}

}  // namespace pixpage::platform
