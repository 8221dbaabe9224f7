// The device of the terminal that a descriptor reaches, however it reached it, opened anew for
// this run alone: the runs on one terminal lock it through opens of their own. Linux's, as it
// finds the device through /proc, TIOCGDEV and the numbers of its pseudo-terminals.
#pragma once

namespace pixpage::platform {

// The terminal that `fd` is, opened for reading and writing, never as the controlling terminal,
// and non-blocking (the open is this run's own, so no other program finds it changed), so that
// a write to a terminal whose output is stopped can be bounded. Behind /dev/tty or /dev/console
// the terminal they stand for, where it is sure. -1 when its device is not sure or may not be
// opened.
int open_terminal_device(int fd);

}  // namespace pixpage::platform
