// The lock of a terminal.
//
//   Taking it   flock with LOCK_NB, with every signal blocked, so that the handlers of a stop and
//               a continue (signals_posix.h) always know whether it is held.
//   The holder  the process that /proc/locks names for the device's inode.
//   Waiting     a look every kLockLookMs; the patience counts running time and starts again
//               only when the holder changes.
#include "platform/terminal_lock_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/interrupted_retries_posix.h"
#include "platform/signals_posix.h"
#include "platform/terminal.h"

namespace pixpage::platform {
namespace {

// The process that holds the flock on `fd`'s inode, as /proc/locks tells; 0 when none shows,
// -1 when it cannot be told.
long holder_of(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  char wanted[64];
  const int wanted_size =
      std::snprintf(wanted, sizeof wanted, " %02x:%02x:%lu ", ::major(info.st_dev),
                    ::minor(info.st_dev), static_cast<unsigned long>(info.st_ino));
  const std::string_view key(wanted, static_cast<std::size_t>(wanted_size));
  const int locks = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (locks < 0) return -1;
  long holder = 0;
  char line[256];
  std::size_t used = 0;
  bool overlong = false;
  char chunk[4096];
  for (InterruptedRetries retries;;) {
    const ssize_t n = ::read(locks, chunk, sizeof chunk);
    if (n < 0 && retries.again(errno)) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && holder == 0; ++i) {
      if (chunk[i] != '\n') {
        if (used < sizeof line) {
          line[used++] = chunk[i];
        } else {
          overlong = true;
        }
        continue;
      }
      const std::string_view text(line, used);
      used = 0;
      if (std::exchange(overlong, false)) continue;
      // "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INO 0 EOF"; a waiter's line has "->".
      const std::size_t at = text.find(key);
      if (at == std::string_view::npos || text.find("FLOCK") == std::string_view::npos ||
          text.find("->") != std::string_view::npos) {
        continue;
      }
      const std::size_t pid_end = text.rfind(' ', at);
      const std::size_t pid_start = text.rfind(' ', pid_end - 1);
      if (pid_end == std::string_view::npos || pid_start == std::string_view::npos) continue;
      std::from_chars(text.data() + pid_start + 1, text.data() + at, holder);
    }
    if (holder != 0) break;
  }
  ::close(locks);
  return holder;
}

// One look's sleep; a signal may end it early, and the next look comes then.
void sleep_one_look() {
  const timespec look{0, kLockLookMs * 1000000};
  ::clock_nanosleep(CLOCK_MONOTONIC, 0, &look, nullptr);
}

}  // namespace

bool TerminalLock::try_take() {
  return device_ >= 0 && !gave_up_ && flock_now() == 0;
}

int TerminalLock::flock_now() {
  int error = 0;
  keep_terminal([&](KeptTerminal& kept) {
    if (kept.held) return;
    if (::flock(device_, LOCK_EX | LOCK_NB) != 0) {
      error = errno;
      return;
    }
    kept.lock = device_;
    kept.held = true;
    kept.lost = false;
  });
  return error;
}

bool TerminalLock::take() {
  if (device_ < 0 || gave_up_) return false;
  // Each look at the holder (the first counts as a new one): while one run after another
  // takes the terminal, this run waits on.
  long last_holder = -2;
  RunningTime since_new_holder;
  for (;;) {
    const int error = flock_now();
    if (error == 0) return true;
    if (error != EWOULDBLOCK && error != EINTR) return false;
    const long holder = holder_of(device_);
    if (holder != last_holder) {
      last_holder = holder;
      since_new_holder = RunningTime();
    } else if (since_new_holder.look_ms() >= kHolderPatienceMs) {
      gave_up_ = true;
      return false;
    }
    sleep_one_look();
  }
}

void TerminalLock::release() {
  if (device_ < 0) return;
  keep_terminal([&](KeptTerminal& kept) {
    if (kept.held) ::flock(device_, LOCK_UN);
    kept.held = false;
    // With modes still set the lock stays kept, so that a stop and a continue deal with it.
    if (kept.modes < 0) kept.lock = -1;
  });
}

bool TerminalLock::held() const {
  return device_ >= 0 && kept_terminal().held;
}

}  // namespace pixpage::platform
