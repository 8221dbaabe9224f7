// The device of a terminal.
//
//   Its own inode      opened anew through /proc/self/fd, which reaches it even where its path
//                      is hidden (a sandbox with a /dev/pts of its own), else by the path the
//                      system names. Not the inherited descriptor, which the runs share and
//                      which would make them all holders at once.
//   The one it stands for  /dev/tty and /dev/console are one inode for every terminal: the
//                      device behind them (TIOCGDEV) is a standard descriptor's, or the
//                      pseudo-terminal of that number when it is this session's controlling one.
#include "platform/terminal_device_linux.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/interrupted_retries_posix.h"

namespace pixpage::platform {
namespace {

// /dev/tty and /dev/console stand for another terminal; their one inode is every terminal's.
bool stands_for_another(dev_t device) {
  return ::major(device) == 5 && (::minor(device) == 0 || ::minor(device) == 1);
}

bool same_inode(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && S_ISCHR(second.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int open_device(const char* path) {
  for (InterruptedRetries retries;;) {
    // O_NOCTTY: a run without a controlling terminal must not make this one its own.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 || !retries.again(errno)) return fd;
  }
}

// `fd`'s own inode opened anew.
int open_anew(int fd) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int opened = open_device(path);
  if (opened < 0 && errno == ENOENT) {
    // ttyname_r with a buffer of its own needs no heap.
    char named[256];
    if (::ttyname_r(fd, named, sizeof named) == 0) opened = open_device(named);
  }
  if (opened >= 0 && !same_inode(fd, opened)) {
    ::close(opened);
    return -1;
  }
  return opened;
}

// The terminal that /dev/tty or /dev/console on `fd` stands for. Never a terminal that was
// guessed: -1 when none is sure.
int open_real_device(int fd) {
  unsigned int number = 0;
  if (::ioctl(fd, TIOCGDEV, &number) != 0) return -1;
  const auto real = static_cast<dev_t>(number);
  for (const int other : {STDIN_FILENO, STDERR_FILENO}) {
    struct stat info {};
    if (::fstat(other, &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != real) continue;
    const int opened = open_anew(other);
    if (opened >= 0) return opened;
  }
  // Unix98 pseudo-terminals: majors 136 to 143, 256 minors each.
  const unsigned major = ::major(real);
  if (major < 136 || major > 143) return -1;
  char path[32];
  std::snprintf(path, sizeof path, "/dev/pts/%u", (major - 136) * 256 + ::minor(real));
  const int opened = open_device(path);
  if (opened < 0) return -1;
  struct stat info {};
  const pid_t session = ::getsid(0);
  if (::fstat(opened, &info) == 0 && info.st_rdev == real && ::tcgetsid(opened) == session &&
      ::tcgetsid(fd) == session) {
    return opened;
  }
  ::close(opened);
  return -1;
}

}  // namespace

int open_terminal_device(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  return stands_for_another(info.st_rdev) ? open_real_device(fd) : open_anew(fd);
}

}  // namespace pixpage::platform
