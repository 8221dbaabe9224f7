// The terminal of the standard streams, as the run sees it: what it says of its screen, the
// screen operations, the run's turn at it among the runs that share it, and the key wait of the
// return prompt. One object on each build owns all of it; main builds it once and hands it to
// the run, so that a run inside a test's process uses a double instead and leaves the test's
// terminal alone. Thin calls that decide nothing.
#pragma once

#include <chrono>
#include <optional>

#include "function_ref.h"
#include "platform/process.h"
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

// How long a run waits for the terminal while it has no new holder, in the time the run was
// running: a holder that never lets go (a parent that holds the lock, a run stopped by SIGSTOP)
// does not keep the others waiting for ever, and runs that take their turns one after another,
// each asking a terminal that never answers (2 s), keep every waiter waiting. Where the holder
// cannot be seen (Windows, or no /proc), the wait ends this long after it began.
inline constexpr int kHolderPatienceMs = 5000;

// Several runs may share one terminal; one at a time holds it, and only the holder asks it a
// question, changes its modes or writes to it: its message line, placed or plain, its failure
// report and its return prompt. A run that waited for it in vain, or that cannot open its
// device, writes all the same, without holding it.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // ---- The screen, for the message lines ----
  // Reads the screen's size and, when this run can hold the terminal now, where its cursor
  // stands; a terminal that another run holds is not asked (recheck() asks once it is this
  // run's). Done once, before anything is written; it writes nothing to the screen itself.
  virtual ScreenStart start() = 0;
  // Holds the terminal and tells the screen as it is now when it may no longer be what this run
  // was last told: the cursor was not asked yet, a stop gave the terminal up since, or the size
  // changed. nullopt when what the run was told still holds.
  virtual std::optional<ScreenStart> recheck() = 0;
  // Where the screen operations go.
  virtual ScreenSink& sink() = 0;

  // ---- The holder ----
  // Holds the terminal that standard output is, for this run alone, waiting while other runs
  // hold it, as long as a new holder comes within kHolderPatienceMs; also when the message lines
  // do not go to its screen (a run in a session of its own, which the terminal does not
  // control). Nothing is asked. Nothing to do when standard output is no terminal.
  virtual void hold() = 0;

  // ---- The key wait ----
  // False for a background job, which the system would stop if it read the terminal, and for a
  // run that waited for the terminal in vain, while the run that holds it may read the keys: it
  // gets no prompt that it could not honour.
  virtual bool can_wait() const = 0;
  // Waits `pause`, throws away every key typed so far, then waits for one key press, read
  // without echo and with the interrupt keys taken as ordinary keys, so that any key, Ctrl-C
  // included, ends the wait. An escape sequence (an arrow key, say) counts as one key. The
  // terminal's settings are as they were when this returns. Returns at once when there is no
  // key to wait for.
  virtual void wait_for_key(std::chrono::milliseconds pause) = 0;

  // ---- The end ----
  // Restores what the questions changed (a late answer is waited for within its bound), before
  // the terminal's input is read again or the process ends; the terminal stays held. Safe to
  // call more than once.
  virtual void restore_input() = 0;
  // Restores the input and the terminal's own colours, then lets other runs hold the terminal.
  // The cursor stays where the last line end put it. Safe to call more than once.
  virtual void restore() = 0;
};

// Builds the terminal of the standard streams that `flags` tell of, hands it to `run`, and
// returns what `run` returns; the terminal is given back when `run` returns. A standard output
// that is no terminal has nothing to hold.
int with_system_terminal(ConsoleFlags flags, FunctionRef<int(Terminal&)> run);

}  // namespace pixpage::platform
