// The terminal of standard output as one run shares it with the other runs on it (a loop with
// `&`, `xargs -P`, `make -j`): its own device (terminal_device_linux.h), the lock that makes one
// run at a time its holder (terminal_lock_linux.h), and the modes this run found and set, which
// it keeps with the signals (signals_posix.h) so that an end, a stop and a continue deal with
// them. Only the holder changes the terminal's modes, asks it a question or writes to it, so
// that no run saves another's passing modes as the ones to restore, reads part of another's
// answer, or writes its line where another's goes. The Windows console has no twin of it: its
// holder is a mutex, and the input modes its key wait changes stay in its one class.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "platform/terminal_lock_linux.h"

namespace pixpage::platform {

class TerminalSession {
 public:
  // The session of standard output, when it is a terminal.
  explicit TerminalSession(bool standard_output_is_terminal)
      : standard_(standard_output_is_terminal ? STDOUT_FILENO : -1) {}
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Finds the device of the terminal that standard output is, whatever path reached it, and
  // opens it anew for the lock; done once. False when standard output is no terminal.
  bool open();
  // Whether runs can exclude each other on this terminal: its device could be opened.
  bool exclusive() const { return device_ >= 0; }
  // Where the modes and questions go: the device, or standard output's own descriptor when the
  // device may not be opened; -1 when standard output is no terminal.
  int fd() const;

  // ---- The holder ----
  // Holds the terminal when no other run does; false at once otherwise.
  bool try_hold();
  // Holds the terminal, waiting while other runs take their turns. False when it cannot be had:
  // no device, or the wait gave up (gave_up()).
  bool hold();
  // Other runs may hold the terminal again. Safe to call when not held.
  void let_go();
  bool held() const { return lock_.held(); }
  // A wait found no new holder within kHolderPatienceMs: from then on this run asks nothing,
  // changes no modes and waits for no key; its lines are plain.
  bool gave_up() const { return lock_.gave_up(); }

  // ---- The modes ----
  // Sets the modes in effect as `change` makes them, one level deeper. The first level reads
  // the modes found, which it holds the terminal for where there is exclusion. False when
  // nothing was set.
  bool push_modes(void (*change)(termios& modes));
  // The modes of the level below back, where this run may still change them.
  void pop_modes();
  // A stop gave the terminal to another run: this run's modes are not in effect.
  bool lost() const;
  // After lost(): holds the terminal again and sets this run's modes over those found then.
  bool take_back();

 private:
  int device_ = -1;
  int standard_ = -1;  // standard output, when it is a terminal
  bool opened_ = false;
  TerminalLock lock_;
  std::array<termios, 4> levels_{};  // [0] the modes found, then each level's modes
  std::size_t depth_ = 0;
};

}  // namespace pixpage::platform
