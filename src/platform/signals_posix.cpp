// The process's signals.
//
//   The record         the terminal as the handlers put it back or take it up again; written by
//                      the run only through keep_terminal(), with every signal blocked.
//   The rule of change whose modes stand now: the record's ours_now().
//   The handlers       an end, a stop and a continue.
//   Catching           the handlers go in when the record first keeps something, and out, with
//                      the actions found put back, once it keeps nothing.
//   Dispositions       the write signals ignored.
//   Bounds             running time, counted look by look.
#include "platform/signals_posix.h"

#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace pixpage::platform {
namespace {

// ---- The record ----

struct Record {
  KeptTerminal terminal;
  // Continues so far.
  volatile sig_atomic_t continues = 0;
  // A signal is ending the process: nothing may set this run's modes again after that.
  volatile sig_atomic_t ending = 0;
};

Record record;

// tcsetattr at once (TCSANOW: waiting for pending input or output, or flushing it, would hold
// up or lose what the user typed, and stopped output would hold up the end). No signal can
// interrupt it: the handlers run with every signal blocked.
void set_modes_now(int fd, const termios& modes) {
  ::tcsetattr(fd, TCSANOW, &modes);
}

// ---- The rule of change ----

bool same_modes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// Whether the terminal `fd` has `modes` now.
bool has_modes(int fd, const termios& modes) {
  termios now{};
  return ::tcgetattr(fd, &now) == 0 && same_modes(now, modes);
}

// The found modes back, where they are this run's to put back.
void put_back_found() {
  const KeptTerminal& kept = record.terminal;
  if (kept.modes < 0 || !in_foreground(kept.modes) || !kept.ours_now()) return;
  set_modes_now(kept.modes, kept.found);
}

// This run's modes again after a continue, where it holds the terminal (without exclusion: where
// it finds the modes it put back at the stop).
void set_again() {
  const KeptTerminal& kept = record.terminal;
  if (record.ending || kept.modes < 0 || !in_foreground(kept.modes)) return;
  if (kept.exclusive ? !kept.held : !has_modes(kept.modes, kept.found)) return;
  set_modes_now(kept.modes, kept.set);
}

// ---- The handlers ----

extern "C" void restore_and_end(int signal_number) {
  record.ending = 1;
  put_back_found();
  ::signal(signal_number, SIG_DFL);
  // Blocked while this handler runs; delivered with its default action when it returns.
  ::raise(signal_number);
}

extern "C" void set_again_after_continue(int) {
  const int saved_errno = errno;
  record.continues = record.continues + 1;
  set_again();
  errno = saved_errno;
}

extern "C" void restore_and_stop(int signal_number) {
  const int saved_errno = errno;
  KeptTerminal& kept = record.terminal;
  put_back_found();
  // Another run may take the terminal while this one is stopped.
  const bool gave_up = kept.held;
  if (gave_up) {
    ::flock(kept.lock, LOCK_UN);
    kept.held = false;
    if (kept.modes >= 0 && kept.exclusive) kept.lost = true;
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
  if (gave_up && ::flock(kept.lock, LOCK_EX | LOCK_NB) == 0) {
    kept.held = true;
    kept.lost = false;
  }
  set_again();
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
// Signals whose default action stops the process (SIGSTOP cannot be caught; the continue after
// it is).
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
void catch_while_kept() {
  const bool wanted = record.terminal.lock >= 0 || record.terminal.modes >= 0;
  if (wanted == catching) return;
  catching = wanted;
  if (wanted) {
    for (int signal_number : kEndingSignals) catch_if_default(signal_number, restore_and_end);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      catch_if_default(signal_number, restore_and_end);
    }
    for (int signal_number : kStoppingSignals) catch_if_default(signal_number, restore_and_stop);
    catch_if_default(SIGCONT, set_again_after_continue);
    return;
  }
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!caught[signal_number]) continue;
    ::sigaction(signal_number, &found_actions[signal_number], nullptr);
    caught[signal_number] = false;
  }
}

long long monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool KeptTerminal::ours_now() const {
  if (exclusive) return held;
  return has_modes(modes, set);
}

void keep_terminal(FunctionRef<void(KeptTerminal&)> change) {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  change(record.terminal);
  catch_while_kept();
}

KeptTerminal kept_terminal() {
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  return record.terminal;
}

unsigned continues() {
  return static_cast<unsigned>(record.continues);
}

bool in_foreground(int fd) {
  return ::tcgetpgrp(fd) == ::getpgrp();
}

// ---- Dispositions ----

void ignore_write_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

// ---- Bounds ----

RunningTime::RunningTime() : last_ms_(monotonic_ms()) {}

long long RunningTime::look_ms() {
  const long long now = monotonic_ms();
  const long long gap = now - last_ms_;
  last_ms_ = now;
  counted_ms_ += gap < kLongestLookMs ? gap : kLongestLookMs;
  return counted_ms_;
}

}  // namespace pixpage::platform
