// One run at a time holds the terminal that several runs may share (a loop with `&`,
// `xargs -P`, `make -j`): only the holder changes the terminal's modes, asks it a question or
// writes a message line, so that no run saves another's passing modes as the ones to restore,
// reads part of another's answer, or writes its line where another's goes.
#pragma once

namespace pixpage::platform {

// An advisory lock (flock) on the terminal's own device, opened anew by the path the system
// gives for it: not /dev/tty, whose one inode stands for every terminal of the machine, and not
// an inherited descriptor, which the runs share and which would make them all holders at once.
// A stop gives the lock up and the continue takes it back if it is free
// (terminal_signals_posix.h).
class TerminalLock {
 public:
  // Opens the device of the terminal `fd` is. False when it has no path or cannot be opened:
  // the run then asks the terminal nothing and changes none of its modes for its messages.
  bool open(int fd);
  bool is_open() const { return fd_ >= 0; }
  // The descriptor on the device, for the questions and their modes; -1 when not open.
  int fd() const { return fd_; }

  // Holds the lock when no other run does; false at once otherwise.
  bool try_take();
  // Holds the lock, waiting while another run does. False when it cannot be had.
  bool take();
  // Other runs may have the terminal again. Safe to call when not held.
  void give_up();
  bool held() const;
  // How many stops gave the lock up so far: what was learnt of the screen before one may be
  // stale.
  unsigned stops() const;

 private:
  bool lock(int operation);

  int fd_ = -1;
};

// The lock on standard output's terminal, shared by the screen and the key wait.
TerminalLock& terminal_lock();

}  // namespace pixpage::platform
