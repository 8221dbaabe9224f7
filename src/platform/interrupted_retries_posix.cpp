/*
 * Starts the clock at the first EINTR, so a call without interruptions creates none.
 */
#include "platform/interrupted_retries_posix.h"

#include <cerrno>

namespace pixpage::platform {

bool InterruptedRetries::again(int error) {
  if (error != EINTR) return false;
  if (!interrupted_) interrupted_.emplace();
  return interrupted_->look_ms() < kInterruptedPatienceMs;
}

}  // namespace pixpage::platform
