#include "platform/interrupted_retries_posix.h"

#include <time.h>

#include <cerrno>

#include "platform/terminal_session_posix.h"

namespace pixpage::platform {

bool InterruptedRetries::again(int error) {
  if (error != EINTR) return false;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long long now_ms = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  const unsigned interruptions = interruptions_of_the_process();
  if (first_ms_ < 0 || interruptions != interruptions_) {
    first_ms_ = now_ms;
    interruptions_ = interruptions;
  }
  return now_ms - first_ms_ < kInterruptedPatienceMs;
}

}  // namespace pixpage::platform
