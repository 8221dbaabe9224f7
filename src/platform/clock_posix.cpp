#include <time.h>

#include <cerrno>

#include "platform/clock.h"

namespace pixpage::platform {
namespace {

class SystemClock final : public Clock {
 public:
  Date today() override {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

}  // namespace

bool prepare_local_date() {
  // The C library reads the zone's file into memory it takes for it, and tells of no failure:
  // a refused allocation on the way leaves ENOMEM behind. Later dates use what it read.
  errno = 0;
  ::tzset();
  return errno != ENOMEM;
}

Clock& system_clock() {
  static SystemClock instance;
  return instance;
}

}  // namespace pixpage::platform
