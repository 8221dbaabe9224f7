// The terminal of standard output as this run's session with it.
//
//   The record          what the signal handlers read: the device, whether the lock is wanted
//                       and held, the modes found and set; written by the run only with every
//                       signal blocked.
//   The rule of change  with exclusion, only the holder changes modes; without (the device may
//                       not be opened), a run puts back what it found only while the terminal
//                       still has what it set, so that after the last run it is as found.
//   The handlers        an end, a stop, a continue, and the tick of a wait for the lock.
//   Catching            the handlers go in when the record is first needed and out with it.
//   The device          the terminal itself, however standard output reached it.
//   The lock            flock on the device; a wait gives up once no new holder came for a while.
//   The modes           a stack of levels over the modes found.
#include "platform/terminal_session_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/interrupted_retries_posix.h"
#include "platform/signals_blocked_posix.h"
#include "platform/terminal.h"

namespace pixpage::platform {
namespace {

// ---- The record ----

struct Record {
  int device = -1;         // the lock's descriptor while the lock is wanted, else -1
  int modes_fd = -1;       // while this run's modes are set, else -1
  bool exclusive = false;  // changes only under the lock
  termios found{};         // what the modes go back to
  termios set{};           // what this run set last
  volatile sig_atomic_t held = 0;
  volatile sig_atomic_t lost = 0;  // a stop gave the lock up while this run's modes were set
  // Stops and continues so far.
  volatile sig_atomic_t interruptions = 0;
  // A signal is ending the process: nothing may set this run's modes again after that.
  volatile sig_atomic_t ending = 0;
};

Record record;

long long now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// tcsetattr at once (TCSANOW: waiting for pending input or output, or flushing it, would hold
// up or lose what the user typed), retried when a signal interrupts it.
bool set_modes_now(int fd, const termios& modes) {
  for (InterruptedRetries retries;;) {
    if (::tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (!retries.again(errno)) return false;
  }
}

// ---- The rule of change ----

bool same_modes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// Signal handlers touch the modes only while the process is in the terminal's foreground:
// otherwise they are the foreground job's (a shell's, after a stop and `bg`).
bool in_foreground(int fd) {
  return ::tcgetpgrp(fd) == ::getpgrp();
}

// Whether the modes that stand now are this run's to change: under the lock, while it is held;
// without one, while the terminal still has the modes this run set.
bool ours_now() {
  if (record.exclusive) return record.held != 0;
  termios now{};
  return ::tcgetattr(record.modes_fd, &now) == 0 && same_modes(now, record.set);
}

// The found modes back, where they are this run's to put back.
void put_back_found() {
  if (record.modes_fd < 0 || !in_foreground(record.modes_fd) || !ours_now()) return;
  set_modes_now(record.modes_fd, record.found);
}

// This run's modes again after a continue, where it holds the terminal (without exclusion:
// where it finds the modes it put back at the stop).
void set_again() {
  if (record.ending || record.modes_fd < 0 || !in_foreground(record.modes_fd)) return;
  if (record.exclusive) {
    if (!record.held) return;
  } else {
    termios now{};
    if (::tcgetattr(record.modes_fd, &now) != 0 || !same_modes(now, record.found)) return;
  }
  set_modes_now(record.modes_fd, record.set);
}

// ---- The handlers ----

extern "C" void restore_and_end(int signal_number) {
  record.ending = 1;
  put_back_found();
  ::signal(signal_number, SIG_DFL);
  // Blocked while this handler runs; delivered with its default action when it returns.
  ::raise(signal_number);
}

extern "C" void set_again_after_continue(int) {
  const int saved_errno = errno;
  record.interruptions = record.interruptions + 1;
  set_again();
  errno = saved_errno;
}

extern "C" void restore_and_stop(int signal_number) {
  const int saved_errno = errno;
  put_back_found();
  // Given up whether it was held or still waited for: another run may take it meanwhile.
  const bool gave_up = record.device >= 0;
  if (gave_up) {
    ::flock(record.device, LOCK_UN);
    if (record.modes_fd >= 0 && record.exclusive) record.lost = 1;
    record.held = 0;
  }
  record.interruptions = record.interruptions + 1;
  struct sigaction ours {};
  ::sigaction(signal_number, nullptr, &ours);
  ::signal(signal_number, SIG_DFL);
  sigset_t this_one, mask;
  sigemptyset(&this_one);
  sigaddset(&this_one, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &this_one, &mask);
  ::raise(signal_number);  // the process stops here until it is continued
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(signal_number, &ours, nullptr);
  if (gave_up && ::flock(record.device, LOCK_EX | LOCK_NB) == 0) {
    record.held = 1;
    record.lost = 0;
  }
  set_again();
  errno = saved_errno;
}

// What SIGALRM did before a wait for the lock made it its tick.
struct sigaction alarm_before {};

// The tick ends a blocked flock so that the wait can look for progress. An alarm of somebody
// else's does what it did before.
extern "C" void tick_or_alarm(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_KERNEL) return;
  if (alarm_before.sa_handler == SIG_IGN) return;
  restore_and_end(signal_number);
}

// ---- Catching ----

// Signals whose default action ends the process; the real-time signals are added to these.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Signals whose default action stops the process (SIGSTOP cannot be caught; the continue
// after it is).
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool caught[NSIG] = {};
struct sigaction found_actions[NSIG];
bool catching = false;

// Catches `signal_number` with `handler` if it is at its default action.
void catch_if_default(int signal_number, void (*handler)(int)) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  struct sigaction found {};
  if (::sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
  struct sigaction ours {};
  ours.sa_handler = handler;
  // One handler at a time: none may find the terminal half way through another's work.
  sigfillset(&ours.sa_mask);
  // No SA_RESTART: a wait interrupted by a stop and a continue must learn whether the lock was
  // lost meanwhile. Every call of the run that may block retries after EINTR.
  ours.sa_flags = 0;
  if (::sigaction(signal_number, &ours, nullptr) == 0) {
    found_actions[signal_number] = found;
    caught[signal_number] = true;
  }
}

// Called with every signal blocked, after each change of the record.
void catch_while_recorded() {
  const bool wanted = record.device >= 0 || record.modes_fd >= 0;
  if (wanted == catching) return;
  catching = wanted;
  if (wanted) {
    for (int signal_number : kEndingSignals) catch_if_default(signal_number, restore_and_end);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      catch_if_default(signal_number, restore_and_end);
    }
    for (int signal_number : kStoppingSignals) {
      catch_if_default(signal_number, restore_and_stop);
    }
    catch_if_default(SIGCONT, set_again_after_continue);
    return;
  }
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!caught[signal_number]) continue;
    ::sigaction(signal_number, &found_actions[signal_number], nullptr);
    caught[signal_number] = false;
  }
}

// ---- The device ----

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
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || !retries.again(errno)) return fd;
  }
}

// `fd`'s own inode opened anew: through /proc/self/fd, which reaches it even where its path is
// hidden (a sandbox with a /dev/pts of its own), else by the path the system names. Not the
// inherited descriptor, which the runs share and which would make them all holders at once.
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

// The terminal that /dev/tty or /dev/console on `fd` stands for: a standard descriptor on the
// same device, or the pseudo-terminal of that number when it is this session's controlling
// terminal. Never a terminal that was guessed: -1 when none is sure.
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

// ---- The lock ----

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

// While it lives, a blocked flock is interrupted every tick, so that the wait can look again.
class WaitTicks {
 public:
  WaitTicks() {
    struct sigaction tick {};
    tick.sa_sigaction = tick_or_alarm;
    tick.sa_flags = SA_SIGINFO;
    sigfillset(&tick.sa_mask);
    {
      const SignalsBlocked blocked(SignalsBlocked::every_signal());
      ::sigaction(SIGALRM, &tick, &alarm_before);
    }
    const sigset_t alarm = SignalsBlocked::just({SIGALRM});
    ::sigprocmask(SIG_UNBLOCK, &alarm, &mask_);
    itimerval every{{0, kTickUs}, {0, kTickUs}};
    ::setitimer(ITIMER_REAL, &every, &timer_before_);
  }
  ~WaitTicks() {
    ::setitimer(ITIMER_REAL, &timer_before_, nullptr);
    {
      const SignalsBlocked blocked(SignalsBlocked::every_signal());
      ::sigaction(SIGALRM, &alarm_before, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  WaitTicks(const WaitTicks&) = delete;
  WaitTicks& operator=(const WaitTicks&) = delete;

 private:
  static constexpr suseconds_t kTickUs = 100000;
  sigset_t mask_{};
  itimerval timer_before_{};
};

}  // namespace

TerminalSession::TerminalSession() = default;

TerminalSession::~TerminalSession() {
  while (depth_ > 0) pop_modes();
  let_go();
  if (device_ >= 0) ::close(device_);
}

bool TerminalSession::open() {
  if (opened_) return standard_ >= 0;
  opened_ = true;
  if (!::isatty(STDOUT_FILENO)) return false;
  standard_ = STDOUT_FILENO;
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0) return true;
  device_ =
      stands_for_another(info.st_rdev) ? open_real_device(STDOUT_FILENO) : open_anew(STDOUT_FILENO);
  return true;
}

int TerminalSession::fd() const {
  return device_ >= 0 ? device_ : standard_;
}

bool TerminalSession::try_hold() {
  if (held()) return true;
  if (device_ < 0 || gave_up_) return false;
  if (lock(LOCK_EX | LOCK_NB)) return true;
  // Not wanted while another run holds it: a stop would otherwise try to take it back.
  if (depth_ == 0) let_go();
  return false;
}

bool TerminalSession::hold() {
  if (held()) return true;
  if (device_ < 0 || gave_up_) return false;
  if (lock(LOCK_EX | LOCK_NB)) return true;
  // Another run holds the terminal. Its holder is looked at on every tick (the first look
  // counts as a new one); while one run after another takes it, this run waits on.
  const WaitTicks ticks;
  long last_holder = -2;
  long long since = now_ms();
  unsigned interruptions = this->interruptions();
  for (;;) {
    if (lock(LOCK_EX)) return true;
    if (errno != EINTR) {
      if (depth_ == 0) let_go();
      return false;
    }
    const long holder = holder_of(device_);
    // Time spent stopped is not the holder's doing.
    if (holder != last_holder || this->interruptions() != interruptions) {
      last_holder = holder;
      interruptions = this->interruptions();
      since = now_ms();
    }
    if (now_ms() - since >= kHolderPatienceMs) {
      gave_up_ = true;
      let_go();
      return false;
    }
  }
}

// One flock: true when the lock is held afterwards; false with errno from flock otherwise.
bool TerminalSession::lock(int operation) {
  if (record.device < 0) {
    const SignalsBlocked blocked(SignalsBlocked::every_signal());
    record.device = device_;
    record.exclusive = true;
    catch_while_recorded();
  }
  for (;;) {
    if (record.held) return true;
    const unsigned before = interruptions();
    if (::flock(device_, operation) != 0) return record.held != 0;
    // A stop between the flock and here gave the lock up again, and its continue may or may
    // not have taken it back: then once more.
    const SignalsBlocked blocked(SignalsBlocked::every_signal());
    if (interruptions() == before) {
      record.held = 1;
      record.lost = 0;
    }
    if (record.held) return true;
  }
}

void TerminalSession::let_go() {
  // A lock never wanted leaves nothing to give up, and nothing for the handlers to forget.
  if (record.device < 0) return;
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  if (record.held) ::flock(record.device, LOCK_UN);
  record.held = 0;
  // With modes still set the lock stays wanted, so that a stop and a continue deal with it.
  if (record.modes_fd < 0) record.device = -1;
  catch_while_recorded();
}

bool TerminalSession::held() const {
  return device_ >= 0 && record.held != 0;
}

// ---- The modes ----

bool TerminalSession::may_change() const {
  if (device_ >= 0) return held();
  return ours_now();
}

bool TerminalSession::push_modes(void (*change)(termios& modes)) {
  if (depth_ + 1 >= levels_.size() || fd() < 0 || gave_up_) return false;
  if (depth_ == 0) {
    // The modes found are read only while this run holds the terminal: otherwise they may be
    // another run's passing ones.
    if (exclusive() && !hold()) return false;
    if (::tcgetattr(fd(), &levels_[0]) != 0) return false;
  } else if (!may_change()) {
    return false;
  }
  termios modes = levels_[depth_];
  change(modes);
  levels_[++depth_] = modes;
  {
    // No handler may see the change half made.
    const SignalsBlocked blocked(SignalsBlocked::every_signal());
    record.exclusive = exclusive();
    record.found = levels_[0];
    record.set = modes;
    record.modes_fd = fd();
    catch_while_recorded();
  }
  // Not with the signals blocked: a background process must be stopped by SIGTTOU here.
  set_modes_now(fd(), modes);
  return true;
}

void TerminalSession::pop_modes() {
  if (depth_ == 0) return;
  --depth_;
  const termios& below = levels_[depth_];
  // The modes go back before the signals are let go, so that none finds them changed; after a
  // lost lock they are the shell's or another run's, and stay.
  const SignalsBlocked blocked(SignalsBlocked::every_signal());
  if (may_change()) set_modes_now(fd(), below);
  if (depth_ == 0) {
    record.modes_fd = -1;
    record.lost = 0;
    if (!record.held) record.device = -1;
    catch_while_recorded();
  } else {
    record.set = below;
  }
}

bool TerminalSession::lost() const {
  return depth_ > 0 && exclusive() && record.lost != 0;
}

bool TerminalSession::take_back() {
  if (!lost()) return true;
  if (!hold()) return false;
  // Found anew: what stands now is what the run that had the terminal meanwhile left.
  termios now{};
  if (::tcgetattr(fd(), &now) != 0) return false;
  {
    const SignalsBlocked blocked(SignalsBlocked::every_signal());
    levels_[0] = now;
    record.found = now;
    record.lost = 0;
  }
  // Not with the signals blocked, as in push_modes().
  return set_modes_now(fd(), levels_[depth_]);
}

unsigned interruptions_of_the_process() {
  return static_cast<unsigned>(record.interruptions);
}

}  // namespace pixpage::platform
