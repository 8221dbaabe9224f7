// A terminal's modes, changed for a while and put back as they were found when this goes.
#pragma once

#include <termios.h>

namespace pixpage::platform {

// While changed modes are in effect, no signal finds the terminal in them: a signal whose
// default action ends the process puts the found modes back first and then ends it; a stop
// puts them back for the shell, and the continue sets the changed modes again (when the
// process is in the foreground). Signals that the process catches or ignores are left alone.
// One instance at a time owns this signal handling; an inner one only changes modes.
class TerminalModes {
 public:
  // Reads the modes of `fd`; saved() is null when `fd` is no terminal.
  explicit TerminalModes(int fd);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  const termios* saved() const { return found_ ? &saved_ : nullptr; }
  // Applies `modes` at once (TCSANOW: waiting for pending input or output, or flushing it,
  // would hold up or lose what the user typed). From then on the destructor restores.
  bool apply(const termios& modes);
  // Puts the saved modes back now rather than when this goes.
  void restore();

 private:
  int fd_;
  termios saved_{};
  bool found_ = false;
  bool changed_ = false;
  bool owns_signals_ = false;
};

}  // namespace pixpage::platform
