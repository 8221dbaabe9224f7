// The terminal of standard output as this run's session with it.
//
//   The rule of change  with exclusion, only the holder changes modes; without (the device may
//                       not be opened), a run puts back what it found only while the terminal
//                       still has what it set (KeptTerminal::ours_now()).
//   The holder          the lock of the device this run opened.
//   The modes           a stack of levels over the modes found, each change kept with the
//                       signals before it is made, and taken out of their keeping after it is
//                       undone.
#include "platform/terminal_session_posix.h"

#include <unistd.h>

#include <cerrno>

#include "platform/interrupted_retries_posix.h"
#include "platform/signals_posix.h"
#include "platform/terminal_device_linux.h"

namespace pixpage::platform {
namespace {

// tcsetattr at once (TCSANOW: waiting for pending input or output, or flushing it, would hold
// up or lose what the user typed), retried when a signal interrupts it.
bool set_modes_now(int fd, const termios& modes) {
  for (InterruptedRetries retries;;) {
    if (::tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (!retries.again(errno)) return false;
  }
}

}  // namespace

TerminalSession::~TerminalSession() {
  while (depth_ > 0) pop_modes();
  let_go();
  if (device_ >= 0) ::close(device_);
}

bool TerminalSession::open() {
  if (standard_ < 0) return false;
  if (opened_) return true;
  opened_ = true;
  device_ = open_terminal_device(standard_);
  lock_ = TerminalLock(device_);
  return true;
}

int TerminalSession::fd() const {
  return device_ >= 0 ? device_ : standard_;
}

// ---- The holder ----

bool TerminalSession::try_hold() {
  return held() || lock_.try_take();
}

bool TerminalSession::hold() {
  return held() || lock_.take();
}

void TerminalSession::let_go() {
  lock_.release();
}

// ---- The modes ----

bool TerminalSession::push_modes(void (*change)(termios& modes)) {
  if (depth_ + 1 >= levels_.size() || fd() < 0 || gave_up()) return false;
  if (depth_ == 0) {
    // The modes found are read only while this run holds the terminal: otherwise they may be
    // another run's passing ones.
    if (exclusive() && !hold()) return false;
    if (::tcgetattr(fd(), &levels_[0]) != 0) return false;
  } else if (!kept_terminal().ours_now()) {
    return false;
  }
  termios modes = levels_[depth_];
  change(modes);
  levels_[++depth_] = modes;
  keep_terminal([&](KeptTerminal& kept) {
    kept.exclusive = exclusive();
    kept.found = levels_[0];
    kept.set = modes;
    kept.modes = fd();
    if (exclusive()) kept.lock = device_;
  });
  // Not with the signals blocked: a background process must be stopped by SIGTTOU here.
  set_modes_now(fd(), modes);
  return true;
}

void TerminalSession::pop_modes() {
  if (depth_ == 0) return;
  --depth_;
  const termios& below = levels_[depth_];
  // The modes go back before the signals let them go, so that none finds them changed; after a
  // lost lock they are the shell's or another run's, and stay.
  keep_terminal([&](KeptTerminal& kept) {
    if (kept.ours_now()) set_modes_now(fd(), below);
    if (depth_ > 0) {
      kept.set = below;
      return;
    }
    kept.modes = -1;
    kept.lost = false;
    if (!kept.held) kept.lock = -1;
  });
}

bool TerminalSession::lost() const {
  return depth_ > 0 && exclusive() && kept_terminal().lost;
}

bool TerminalSession::take_back() {
  if (!lost()) return true;
  if (!hold()) return false;
  // Found anew: what stands now is what the run that had the terminal meanwhile left.
  termios now{};
  if (::tcgetattr(fd(), &now) != 0) return false;
  keep_terminal([&](KeptTerminal& kept) {
    levels_[0] = now;
    kept.found = now;
    kept.lost = false;
  });
  // Not with the signals blocked, as in push_modes().
  return set_modes_now(fd(), levels_[depth_]);
}

}  // namespace pixpage::platform
