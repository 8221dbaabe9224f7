// Calls interrupted by a signal are made again, but not for ever: a signal that keeps coming
// (or a tracer that fails the call each time) ends in the call's failure, not in a run that
// never ends.
#pragma once

namespace pixpage::platform {

// How long a call may go on being interrupted, not counting the stops and continues of the run
// itself (the time stopped is not the call's).
inline constexpr long long kInterruptedPatienceMs = 2000;

// One for each call: whether the call that just failed with `error` is to be made again. Only
// after EINTR, and only until the call has been interrupted for kInterruptedPatienceMs since
// its first interruption or the run's last stop or continue; then EINTR is its failure.
class InterruptedRetries {
 public:
  bool again(int error);

 private:
  long long first_ms_ = -1;
  unsigned interruptions_ = 0;
};

}  // namespace pixpage::platform
