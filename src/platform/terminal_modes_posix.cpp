// A terminal's modes changed for a while, as the signal handlers and the terminal lock see it.
//
//   Applying            the lock taken first where there is one, and the change recorded for
//                       the signal handlers before it is made (terminal_signals_posix.h).
//   Restoring           the found modes back with every signal blocked, then the record dropped;
//                       after a lost lock they stay as the shell or another run left them.
//   After a stop        lost() while another run has the terminal; take_back() waits for it and
//                       applies the changed modes again.
#include "platform/terminal_modes_posix.h"

#include "platform/signals_blocked_posix.h"
#include "platform/terminal_lock_posix.h"
#include "platform/terminal_signals_posix.h"

namespace pixpage::platform {

TerminalModes::TerminalModes(int fd) : fd_(fd), found_(::tcgetattr(fd, &saved_) == 0) {}

// ---- Applying ----

bool TerminalModes::apply(const termios& modes) {
  if (!found_) return false;
  if (terminal_signals::lock_wanted() && !terminal_lock().take()) return false;
  modes_ = modes;
  if (!changed_ || recorded_) {
    // No handler may see the change half made.
    if (!recorded_) recorded_ = terminal_signals::record_modes(fd_, saved_, modes);
    if (recorded_) terminal_signals::update_modes(modes);
  }
  changed_ = true;  // even a refused change may have taken part of the modes
  // Not with the signals blocked: a background process must be stopped by SIGTTOU here.
  return terminal_signals::set_modes_now(fd_, modes);
}

// ---- Restoring ----

TerminalModes::~TerminalModes() {
  restore();
}

void TerminalModes::restore() {
  if (!changed_) return;
  // The modes go back before the signals are let go, so that none finds them changed; after a
  // lost lock they are the shell's or another run's, and stay.
  {
    const SignalsBlocked blocked(SignalsBlocked::every_signal());
    if (!lost()) terminal_signals::set_modes_now(fd_, saved_);
  }
  if (recorded_) terminal_signals::drop_modes();
  recorded_ = false;
  changed_ = false;
}

// ---- After a stop ----

bool TerminalModes::lost() const {
  return changed_ && terminal_signals::lock_wanted() && !terminal_signals::lock_held();
}

bool TerminalModes::take_back() {
  if (!lost()) return true;
  return apply(modes_);
}

}  // namespace pixpage::platform
