#include <time.h>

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

Clock& system_clock() {
  static SystemClock instance;
  return instance;
}

}  // namespace pixpage::platform
