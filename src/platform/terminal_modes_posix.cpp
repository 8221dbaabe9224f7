#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/signals_blocked.h"
#include "platform/terminal_modes.h"

namespace pixpage::platform {
namespace {

bool set_now(int fd, const termios& modes) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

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

// The change in effect, read by the handlers. Written only with every signal blocked.
int changed_fd = -1;
termios found_modes{};
termios changed_modes{};
bool caught[NSIG] = {};
struct sigaction found_actions[NSIG];
// Set once a signal is ending the process: nothing may set the changed modes again after that.
volatile sig_atomic_t ending = 0;

// Signal handlers touch the terminal only while the process is in its foreground: otherwise
// the modes are the foreground job's (a shell's, after a stop and `bg`).
bool in_foreground() {
  return ::tcgetpgrp(changed_fd) == ::getpgrp();
}

extern "C" void hand_back_and_end(int signal_number) {
  ending = 1;
  if (in_foreground()) set_now(changed_fd, found_modes);
  ::signal(signal_number, SIG_DFL);
  // Blocked while this handler runs; delivered with its default action when it returns.
  ::raise(signal_number);
}

extern "C" void set_again_after_continue(int) {
  const int saved_errno = errno;
  if (!ending && in_foreground()) set_now(changed_fd, changed_modes);
  errno = saved_errno;
}

extern "C" void hand_back_and_stop(int signal_number) {
  const int saved_errno = errno;
  if (in_foreground()) set_now(changed_fd, found_modes);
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
  if (!ending && in_foreground()) set_now(changed_fd, changed_modes);
  errno = saved_errno;
}

// Catches `signal_number` with `handler` if it is at its default action.
void catch_if_default(int signal_number, void (*handler)(int)) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  struct sigaction found {};
  if (::sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
  struct sigaction ours {};
  ours.sa_handler = handler;
  // One handler at a time: none may find the terminal half way through another's work.
  sigfillset(&ours.sa_mask);
  // A read of the key, interrupted by a stop and a continue, goes on.
  ours.sa_flags = SA_RESTART;
  if (::sigaction(signal_number, &ours, nullptr) == 0) {
    found_actions[signal_number] = found;
    caught[signal_number] = true;
  }
}

void catch_signals() {
  for (int signal_number : kEndingSignals) catch_if_default(signal_number, hand_back_and_end);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    catch_if_default(signal_number, hand_back_and_end);
  }
  for (int signal_number : kStoppingSignals) catch_if_default(signal_number, hand_back_and_stop);
  catch_if_default(SIGCONT, set_again_after_continue);
}

void release_signals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!caught[signal_number]) continue;
    ::sigaction(signal_number, &found_actions[signal_number], nullptr);
    caught[signal_number] = false;
  }
}

bool signals_owned = false;

}  // namespace

TerminalModes::TerminalModes(int fd) : fd_(fd), found_(::tcgetattr(fd, &saved_) == 0) {}

TerminalModes::~TerminalModes() {
  restore();
}

void TerminalModes::restore() {
  if (!changed_) return;
  // The modes go back before the signals are let go, so that none finds them changed.
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  set_now(fd_, saved_);
  if (owns_signals_) {
    release_signals();
    signals_owned = false;
    owns_signals_ = false;
  }
  changed_ = false;
}

bool TerminalModes::apply(const termios& modes) {
  if (!found_) return false;
  {
    // No handler may see the change half made.
    const SignalsBlocked blocked(SignalsBlocked::every_signal());
    if (!signals_owned) {
      signals_owned = owns_signals_ = true;
      changed_fd = fd_;
      found_modes = saved_;
      catch_signals();
    }
    if (owns_signals_) changed_modes = modes;
  }
  changed_ = true;  // even a refused change may have taken part of the modes
  // Not with the signals blocked: a background process must be stopped by SIGTTOU here.
  return set_now(fd_, modes);
}

}  // namespace pixpage::platform
