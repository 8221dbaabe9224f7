// The terminal that standard output is, as the screen console sees it: what it says of its
// screen at start, and the screen operations. Thin calls that decide nothing.
#pragma once

#include <optional>

#include "platform/screen_sink.h"

namespace pixpage::platform {

struct TerminalSize {
  int rows = 0;     // 0 when the terminal does not say
  int columns = 0;  // 0 when the terminal does not say
  bool operator==(const TerminalSize&) const = default;
};

struct CursorReport {
  int row = 0;
  int column = 0;
};

struct ScreenStart {
  TerminalSize size;
  // nullopt when nobody knows where the cursor stands: the terminal did not answer in time,
  // cannot be addressed, or belongs to another process group.
  std::optional<CursorReport> cursor;
};

// How long a run waits for the terminal while it has no new holder: a holder that never lets
// go (a parent that holds the lock, a run stopped by SIGSTOP) does not keep the others waiting
// for ever, and runs that take their turns one after another, each asking a terminal that never
// answers (2 s), keep every waiter waiting. Where the holder cannot be seen (Windows, or no
// /proc), the wait ends this long after it began.
inline constexpr int kHolderPatienceMs = 5000;

// Several runs may share one terminal; one at a time holds it (on POSIX in the terminal session
// of platform/terminal_session_posix.h), and only the holder asks it a question or writes to its
// screen. A run that waited for it in vain writes plain lines all the same.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Reads the screen's size and, when this run can hold the terminal now, where its cursor
  // stands; a terminal that another run holds is not asked (recheck() asks once it is this
  // run's). Done once, before anything is written; it writes nothing to the screen itself.
  virtual ScreenStart start() = 0;
  // Holds the terminal for this run alone, waiting while other runs hold it, as long as a new
  // holder comes within kHolderPatienceMs. Nothing is asked. A terminal that cannot be held (no
  // device to lock, or the wait gave up) is written to all the same.
  virtual void hold() = 0;
  // Holds the terminal and tells the screen as it is now when it may no longer be what this run
  // was last told: the cursor was not asked yet, a stop gave the terminal up since, or the size
  // changed. nullopt when what the run was told still holds.
  virtual std::optional<ScreenStart> recheck() = 0;
  // Where the screen operations go.
  virtual ScreenSink& sink() = 0;
  // Restores what the questions changed (a late answer is waited for within its bound), before
  // the terminal's input is read again or the process ends; the terminal stays held. Safe to
  // call more than once.
  virtual void restore_input() = 0;
  // Restores the input, then lets other runs hold the terminal. Safe to call more than once.
  virtual void restore() = 0;
};

// The terminal of standard output.
Terminal& system_terminal();

}  // namespace pixpage::platform
