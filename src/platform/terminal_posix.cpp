#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/ansi_sequences.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/terminal_modes.h"

namespace pixpage::platform {
namespace {

// Keeps the signals that would end or stop the process from arriving while the terminal's
// input modes are changed; they are delivered once the modes are back.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigset_t deferred;
    sigemptyset(&deferred);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
      sigaddset(&deferred, signal);
    }
    ::sigprocmask(SIG_BLOCK, &deferred, &saved_);
  }
  ~DeferredSignals() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t saved_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// How long the terminal may take to say where its cursor is.
constexpr std::chrono::milliseconds kCursorQueryDeadline{500};

std::optional<CursorReport> read_cursor_report(int tty, std::chrono::milliseconds deadline) {
  if (!write_all(tty, cursor_position_query())) return std::nullopt;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + deadline;
  // Keys typed before the answer come first; the tail is enough to hold a whole report.
  std::array<char, 64> arrived;
  constexpr std::size_t kKept = 16;
  std::size_t used = 0;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd ready{tty, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    if (used == arrived.size()) {
      std::copy(arrived.end() - kKept, arrived.end(), arrived.begin());
      used = kKept;
    }
    const ssize_t n = ::read(tty, arrived.data() + used, arrived.size() - used);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    used += static_cast<std::size_t>(n);
    if (std::optional<CursorReport> report = find_cursor_report({arrived.data(), used})) {
      return report;
    }
  }
}

std::optional<CursorReport> query_cursor() {
  const FileDescriptor tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.get() < 0) return std::nullopt;
  // A background job that changed the terminal's modes would be stopped, and its answer
  // would be read by the foreground job.
  if (::tcgetpgrp(tty.get()) != ::getpgrp()) return std::nullopt;
  const DeferredSignals deferred;
  TerminalModes modes(tty.get());
  if (modes.saved() == nullptr) return std::nullopt;
  termios quiet = *modes.saved();
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (!modes.apply(quiet)) return std::nullopt;
  return read_cursor_report(tty.get(), kCursorQueryDeadline);
}

// The screen operations as control sequences on standard output.
class StandardOutputScreen final : public AnsiScreen {
 protected:
  void emit(std::string_view bytes) override { write_standard_output(bytes); }
};

class PosixTerminal final : public Terminal {
 public:
  ScreenStart start() override {
    if (!takes_control_sequences(std::getenv("TERM"))) {
      screen_.set_plain(true);
      return {};
    }
    return {size(), query_cursor()};
  }

  ScreenSink& sink() override { return screen_; }

 private:
  static TerminalSize size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
  }

  StandardOutputScreen screen_;
};

}  // namespace

Terminal& posix_terminal() {
  static PosixTerminal instance;
  return instance;
}

}  // namespace pixpage::platform
