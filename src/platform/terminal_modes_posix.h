// A terminal's modes, changed for a while and restored as they were found when this goes.
#pragma once

#include <termios.h>

namespace pixpage::platform {

// While changed modes are in effect, no signal finds the terminal in them
// (terminal_signals_posix.h): a signal that ends the process restores the found modes first, a
// stop restores them for the shell, and the continue sets the changed modes again. Modes change
// only while this run holds the terminal lock, where there is one: applying them takes it first,
// and after a stop that lost it to another run they stay as the shell left them until
// take_back(). One instance at a time is recorded for the signals; an inner one only changes
// modes.
class TerminalModes {
 public:
  // Reads the modes of `fd`; saved() is null when `fd` is no terminal.
  explicit TerminalModes(int fd);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  const termios* saved() const { return found_ ? &saved_ : nullptr; }
  // Applies `modes` at once. From then on the destructor restores.
  bool apply(const termios& modes);
  // Restores the saved modes now rather than when this goes.
  void restore();
  // Whether a stop gave the terminal to another run: the changed modes are not in effect.
  bool lost() const;
  // After lost(): waits for the terminal and sets the changed modes again.
  bool take_back();

 private:
  int fd_;
  termios saved_{};
  termios modes_{};
  bool found_ = false;
  bool changed_ = false;
  bool recorded_ = false;
};

}  // namespace pixpage::platform
