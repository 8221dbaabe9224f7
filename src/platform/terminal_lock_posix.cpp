#include "platform/terminal_lock_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal_signals_posix.h"

namespace pixpage::platform {

bool TerminalLock::open(int fd) {
  if (fd_ >= 0) return true;
  // ttyname_r with a buffer of its own needs no heap where /proc names the device.
  char path[PATH_MAX];
  if (::ttyname_r(fd, path, sizeof path) != 0) return false;
  // O_NOCTTY: a run without a controlling terminal must not make this one its own.
  for (;;) {
    fd_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 || errno != EINTR) break;
  }
  return fd_ >= 0;
}

bool TerminalLock::try_take() {
  return lock(LOCK_EX | LOCK_NB);
}

bool TerminalLock::take() {
  return lock(LOCK_EX);
}

bool TerminalLock::lock(int operation) {
  if (fd_ < 0) return false;
  if (!terminal_signals::lock_wanted()) terminal_signals::want_lock(fd_);
  for (;;) {
    if (terminal_signals::lock_held()) return true;
    const unsigned stops = terminal_signals::lock_stops();
    if (::flock(fd_, operation) != 0) {
      if (errno == EINTR) continue;
      // Not wanted while another run holds it: a stop would otherwise try to take it back.
      if (!terminal_signals::lock_held()) terminal_signals::drop_lock();
      return false;
    }
    // A stop between the flock and here gave the lock up again: then once more.
    if (terminal_signals::got_lock(stops)) return true;
  }
}

void TerminalLock::give_up() {
  terminal_signals::drop_lock();
}

bool TerminalLock::held() const {
  return fd_ >= 0 && terminal_signals::lock_held();
}

unsigned TerminalLock::stops() const {
  return terminal_signals::lock_stops();
}

TerminalLock& terminal_lock() {
  static TerminalLock instance;
  return instance;
}

}  // namespace pixpage::platform
