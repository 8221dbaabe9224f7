// Signals held back for a while: they stay pending and are delivered when the block ends.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace pixpage::platform {

// Blocks `signals` for as long as it lives, and restores the mask it found when it goes.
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

}  // namespace pixpage::platform
