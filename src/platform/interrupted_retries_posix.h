// Calls interrupted by a signal are made again, but not for ever: a signal that keeps coming
// (or a tracer that fails the call each time) ends in the call's failure, not in a run that
// never ends. Windows has no interrupted calls, and so no twin of this.
#pragma once

#include <optional>

#include "platform/signals_posix.h"

namespace pixpage::platform {

// How long, in running time (signals_posix.h), a call may go on being interrupted.
inline constexpr long long kInterruptedPatienceMs = 2000;

// One for each call: whether the call that just failed with `error` is to be made again. Only
// after EINTR, and only until the call has been interrupted for kInterruptedPatienceMs of
// running time since its first interruption; then EINTR is its failure.
class InterruptedRetries {
 public:
  bool again(int error);

 private:
  std::optional<RunningTime> interrupted_;
};

}  // namespace pixpage::platform
