// The lock that makes one run at a time the holder of a terminal: flock on the run's own open of
// the terminal's device, and the process that holds it, as Linux's /proc/locks tells.
#pragma once

namespace pixpage::platform {

// How often a wait for the lock looks again: often enough that runs taking turns lose little
// time, seldom enough that a waiter costs nothing. The wait sleeps between its looks and sets no
// timer of its own, so that an alarm the run inherited keeps its time and its signal.
inline constexpr long long kLockLookMs = 25;

class TerminalLock {
 public:
  // The lock of `device`, an open of the run's own; -1 for none.
  explicit TerminalLock(int device = -1) : device_(device) {}

  // Holds the lock when no other run does; false at once otherwise, when there is none, and once
  // a wait gave up.
  bool try_take();
  // Holds the lock, waiting while other runs take their turns, as long as a new holder comes
  // within kHolderPatienceMs of running time. False when there is none, or once a wait gave up.
  bool take();
  // Other runs may hold the terminal again. Safe to call when not held.
  void release();
  bool held() const;
  // A wait found no new holder within the patience: from then on the run waits no more.
  bool gave_up() const { return gave_up_; }

 private:
  // One flock without waiting, recorded with the signals: 0 when the lock is held afterwards,
  // else flock's errno.
  int flock_now();

  int device_;
  bool gave_up_ = false;
};

}  // namespace pixpage::platform
