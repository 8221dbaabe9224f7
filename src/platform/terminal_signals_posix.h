// What a signal does to the terminal while this run holds its lock or has changed its modes.
// The terminal lock and the terminal modes record their state here; while either is recorded,
// the signals whose default action ends or stops the process are caught, each handler running
// with every other signal blocked:
// - a signal that ends the process restores the found modes (when the process is in the
//   terminal's foreground: otherwise the modes are the foreground job's), then takes its
//   default action;
// - a stop restores them and gives the lock up, so that while this run is stopped the shell
//   and the other runs have the terminal as they should;
// - the continue takes the lock back when no other run holds it, and then sets the changed
//   modes again (in the foreground). When another run holds it, the lock stays lost and the
//   modes stay as they are: the run waits for the lock the next time it needs the terminal.
// Signals that the process catches or ignores itself are left alone.
#pragma once

#include <termios.h>

namespace pixpage::platform::terminal_signals {

// The lock on the terminal device `fd` is wanted from now on: waited for, then held.
void want_lock(int fd);
// After flock(LOCK_EX) on the wanted lock returned: whether the lock is held now. A stop that
// came since lock_stops() gave `stops_before` gave it up again, and its continue may or may not
// have taken it back.
bool got_lock(unsigned stops_before);
// Unlocks the wanted lock, if it is held, and forgets it.
void drop_lock();
bool lock_wanted();
bool lock_held();
// How many stops gave the lock up so far: what the run learnt of the screen before one of them
// may be stale.
unsigned lock_stops();

// The modes of `fd` changed from `found` to `changed`. Only the first of nested changes is
// recorded (the one that found the terminal as it was); false for a later one.
bool record_modes(int fd, const termios& found, const termios& changed);
// The recorded modes change again, to `changed`.
void update_modes(const termios& changed);
// The found modes are back; they are forgotten.
void drop_modes();

// tcsetattr at once (TCSANOW: waiting for pending input or output, or flushing it, would hold
// up or lose what the user typed), retried when a signal interrupts it.
bool set_modes_now(int fd, const termios& modes);

}  // namespace pixpage::platform::terminal_signals
