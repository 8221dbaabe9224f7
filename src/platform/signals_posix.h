// The process's signals, in one place: every handler and every disposition the run sets, the one
// record the handlers read, and what a bound on a wait knows of the run's stops.
#pragma once

#include <signal.h>
#include <termios.h>

#include <initializer_list>

#include "function_ref.h"

namespace pixpage::platform {

// ---- Dispositions ----

// A closed pipe or a file-size limit then comes back from a write as an error instead of ending
// the process.
void ignore_write_signals();

// Blocks `signals` for as long as it lives, and restores the mask it found when it goes; the
// signals stay pending meanwhile and are delivered when the block ends.
class SignalsBlocked {
 public:
  explicit SignalsBlocked(const sigset_t& signals) { ::sigprocmask(SIG_BLOCK, &signals, &saved_); }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  static sigset_t every_signal() {
    sigset_t all;
    sigfillset(&all);
    return all;
  }

  static sigset_t just(std::initializer_list<int> signal_numbers) {
    sigset_t some;
    sigemptyset(&some);
    for (int signal_number : signal_numbers) sigaddset(&some, signal_number);
    return some;
  }

 private:
  sigset_t saved_;
};

// ---- The terminal kept ----

// What a signal puts back of the terminal, or takes up again after a stop: an ending puts back
// the modes found, a stop puts them back and lets the lock go so that other runs can have the
// terminal, a continue takes the lock again where it is free and sets this run's modes again.
struct KeptTerminal {
  int lock = -1;           // the lock's descriptor while it is held or this run's modes are set
  bool held = false;       // the lock is held
  bool lost = false;       // a stop let the lock go while this run's modes were set
  bool exclusive = false;  // the modes change only under the lock
  int modes = -1;          // where this run's modes are set, while they are
  termios found{};         // what the modes go back to
  termios set{};           // what this run set last

  // Whether the modes that stand now are this run's to change: under the lock, while it is held;
  // without one (the device may not be opened), while the terminal still has the modes this run
  // set, so that after the last of such runs it is as found.
  bool ours_now() const;
};

// Lets `change` bring the record up to date, with every signal blocked, so that no handler sees
// it half changed (a lock taken or let go in `change` is so taken with its record); then catches
// the signals that end, stop and continue the process while the record keeps a lock or modes,
// and gives them back the actions found once it keeps neither. The terminal session's one call.
void keep_terminal(FunctionRef<void(KeptTerminal&)> change);
// The record as the run and the handlers left it.
KeptTerminal kept_terminal();

// How many times the process was continued: what was learnt of the screen before a stop may be
// stale. A SIGSTOP, which no handler sees, is counted by the continue after it.
unsigned continues();

// Whether this process is in the foreground of terminal `fd`: a background job that changed its
// modes or read it would be stopped, and a signal's handler leaves the modes to the foreground
// job (a shell's, after a stop and `bg`).
bool in_foreground(int fd);

// ---- Bounds ----

// The longest a bound counts between two of its looks. A longer gap was a stop (or a machine that
// gave the run no time), which a process cannot otherwise see: under a throttle that stops the
// run every few hundred milliseconds a wait counts what it ran, and still ends.
inline constexpr long long kLongestLookMs = 50;

// The running time of a wait, for its bound: each look adds the time since the one before, up to
// kLongestLookMs. Nothing a signal does restarts it.
class RunningTime {
 public:
  // Counts from now.
  RunningTime();
  // The running time counted from the start to now.
  long long look_ms();

 private:
  long long last_ms_;
  long long counted_ms_ = 0;
};

}  // namespace pixpage::platform
