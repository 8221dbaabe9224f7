#include <time.h>

#include <cerrno>
#include <climits>

#include "platform/clock.h"

namespace pixpage::platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::optional<Date> today() override {
    const time_t now = ::time(nullptr);
    struct tm local {};
    // localtime_r fails (EOVERFLOW) for a year that its count from 1900 cannot hold, and
    // leaves its result as it was.
    if (::localtime_r(&now, &local) == nullptr || local.tm_year > INT_MAX - 1900) {
      return std::nullopt;
    }
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  bool prepare_local_date() override {
    // The C library reads the zone's file into memory it takes for it, and tells of no
    // failure: a refused allocation on the way leaves ENOMEM behind. Later dates use what it
    // read.
    errno = 0;
    ::tzset();
    return errno != ENOMEM;
  }
};

}  // namespace

Clock& system_clock() {
  static SystemClock instance;
  return instance;
}

}  // namespace pixpage::platform
