// The signal handlers of a terminal held or changed by this run.
//
//   The record          what the handlers read: the lock's descriptor and whether it is held,
//                       the modes found and the modes set; written by the run only with every
//                       signal blocked.
//   The handlers        an end, a stop, a continue.
//   Catching            the handlers go in when the first record is made and out with the last.
//   The lock, the modes the records, as the terminal lock and the terminal modes keep them.
#include "platform/terminal_signals_posix.h"

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals_blocked_posix.h"

namespace pixpage::platform::terminal_signals {
namespace {

// ---- The record ----

// The wanted lock's descriptor, or -1.
int lock_fd = -1;
volatile sig_atomic_t lock_is_held = 0;
// Counted by the continue after each stop that gave the lock up.
volatile sig_atomic_t stops_giving_up = 0;

// The changed modes' terminal, or -1.
int modes_fd = -1;
termios found_modes{};
termios changed_modes{};
// Set once a signal is ending the process: nothing may set the changed modes again after that.
volatile sig_atomic_t ending = 0;

// Signal handlers touch the terminal's modes only while the process is in its foreground:
// otherwise the modes are the foreground job's (a shell's, after a stop and `bg`).
bool in_foreground() {
  return ::tcgetpgrp(modes_fd) == ::getpgrp();
}

// The changed modes again after a continue, unless the lock went to another run meanwhile.
void set_changed_modes_again() {
  if (ending || modes_fd < 0 || !in_foreground()) return;
  if (lock_fd >= 0 && !lock_is_held) return;
  set_modes_now(modes_fd, changed_modes);
}

// ---- The handlers ----

extern "C" void restore_and_end(int signal_number) {
  ending = 1;
  if (modes_fd >= 0 && in_foreground()) set_modes_now(modes_fd, found_modes);
  ::signal(signal_number, SIG_DFL);
  // Blocked while this handler runs; delivered with its default action when it returns.
  ::raise(signal_number);
}

extern "C" void set_again_after_continue(int) {
  const int saved_errno = errno;
  set_changed_modes_again();
  errno = saved_errno;
}

extern "C" void restore_and_stop(int signal_number) {
  const int saved_errno = errno;
  if (modes_fd >= 0 && in_foreground()) set_modes_now(modes_fd, found_modes);
  // Given up whether it was held or still waited for: another run may take it meanwhile.
  const bool gave_up = lock_fd >= 0;
  if (gave_up) {
    ::flock(lock_fd, LOCK_UN);
    lock_is_held = 0;
  }
  struct sigaction ours {};
  ::sigaction(signal_number, nullptr, &ours);
  ::signal(signal_number, SIG_DFL);
  sigset_t this_one, mask;
  sigemptyset(&this_one);
  sigaddset(&this_one, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &this_one, &mask);
  ::raise(signal_number);  // the process stops here until it is continued
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(signal_number, &ours, nullptr);
  if (gave_up) {
    stops_giving_up = stops_giving_up + 1;
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) lock_is_held = 1;
  }
  set_changed_modes_again();
  errno = saved_errno;
}

// ---- Catching ----

// Signals whose default action ends the process; the real-time signals are added to these.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Signals whose default action stops the process (SIGSTOP cannot be caught; the continue
// after it is).
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool caught[NSIG] = {};
struct sigaction found_actions[NSIG];
bool catching = false;

// Catches `signal_number` with `handler` if it is at its default action.
void catch_if_default(int signal_number, void (*handler)(int)) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  struct sigaction found {};
  if (::sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
  struct sigaction ours {};
  ours.sa_handler = handler;
  // One handler at a time: none may find the terminal half way through another's work.
  sigfillset(&ours.sa_mask);
  // No SA_RESTART: a wait interrupted by a stop and a continue must learn whether the lock was
  // lost meanwhile. Every call of the run that may block retries after EINTR.
  ours.sa_flags = 0;
  if (::sigaction(signal_number, &ours, nullptr) == 0) {
    found_actions[signal_number] = found;
    caught[signal_number] = true;
  }
}

// Called with every signal blocked, after each change of the record.
void catch_while_recorded() {
  const bool wanted = lock_fd >= 0 || modes_fd >= 0;
  if (wanted == catching) return;
  catching = wanted;
  if (wanted) {
    for (int signal_number : kEndingSignals) catch_if_default(signal_number, restore_and_end);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      catch_if_default(signal_number, restore_and_end);
    }
    for (int signal_number : kStoppingSignals) {
      catch_if_default(signal_number, restore_and_stop);
    }
    catch_if_default(SIGCONT, set_again_after_continue);
    return;
  }
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!caught[signal_number]) continue;
    ::sigaction(signal_number, &found_actions[signal_number], nullptr);
    caught[signal_number] = false;
  }
}

}  // namespace

// ---- The lock, the modes ----

bool set_modes_now(int fd, const termios& modes) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void want_lock(int fd) {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  lock_fd = fd;
  catch_while_recorded();
}

bool got_lock(unsigned stops_before) {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  if (static_cast<unsigned>(stops_giving_up) == stops_before) lock_is_held = 1;
  return lock_is_held != 0;
}

void drop_lock() {
  // A lock never wanted leaves nothing to give up, and nothing for the handlers to forget.
  if (lock_fd < 0) return;
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  if (lock_is_held) ::flock(lock_fd, LOCK_UN);
  lock_is_held = 0;
  lock_fd = -1;
  catch_while_recorded();
}

bool lock_wanted() {
  return lock_fd >= 0;
}

bool lock_held() {
  return lock_is_held != 0;
}

unsigned lock_stops() {
  return static_cast<unsigned>(stops_giving_up);
}

bool record_modes(int fd, const termios& found, const termios& changed) {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  if (modes_fd >= 0) return false;
  modes_fd = fd;
  found_modes = found;
  changed_modes = changed;
  catch_while_recorded();
  return true;
}

void update_modes(const termios& changed) {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  changed_modes = changed;
}

void drop_modes() {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  modes_fd = -1;
  catch_while_recorded();
}

}  // namespace pixpage::platform::terminal_signals
