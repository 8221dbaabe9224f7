#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

std::optional<CursorReport> read_cursor_report(int tty, std::chrono::milliseconds deadline) {
  if (!write_all(tty, cursor_position_query())) return std::nullopt;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + deadline;
  std::string arrived;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd ready{tty, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char buffer[64];
    const ssize_t n = ::read(tty, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    arrived.append(buffer, static_cast<std::size_t>(n));
    if (std::optional<CursorReport> report = find_cursor_report(arrived)) return report;
  }
}

class PosixTerminal final : public Terminal {
 public:
  std::optional<std::string> type() override {
    const char* value = std::getenv("TERM");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  TerminalSize size() override {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
  }

  std::optional<CursorReport> query_cursor(std::chrono::milliseconds deadline) override {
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
    return read_cursor_report(tty.get(), deadline);
  }

  void write(std::string_view bytes) override { write_standard_output(bytes); }
};

}  // namespace

Terminal& posix_terminal() {
  static PosixTerminal instance;
  return instance;
}

}  // namespace pixpage::platform
