/*
 * Tells whether the standard streams are the session's own terminal, writes to standard output
 * through partial writes and interruptions, and fills closed standard descriptors before the run's
 * signal setup. Interrupted writes share the bounded retries of InterruptedRetries.
 */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/interrupted_retries_posix.h"
#include "platform/process.h"
#include "platform/signals_posix.h"

namespace pixpage::platform {
namespace {

// Whether the terminal `fd` is the controlling terminal of this process's session.
bool controls_this_session(int fd) {
  const pid_t session = ::tcgetsid(fd);
  return session >= 0 && session == ::getsid(0);
}

}  // namespace

ConsoleFlags detect_console_flags() {
  const bool input_is_console = ::isatty(STDIN_FILENO) && controls_this_session(STDIN_FILENO);
  const bool output_is_terminal = ::isatty(STDOUT_FILENO);
  return {input_is_console, output_is_terminal && controls_this_session(STDOUT_FILENO),
          output_is_terminal};
}

void write_standard_output(std::string_view bytes) {
  // One allowance serves the whole of `bytes`: a partial write that succeeds does not restart the
  // time counted from the first interruption.
  InterruptedRetries retries;
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && retries.again(errno)) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

namespace {

class PosixProcess final : public Process {
 public:
  void prepare_for_run() override {
    take_closed_standard_handles();
    ignore_write_signals();
  }

  [[noreturn]] void end(int status) override { std::exit(status); }

 private:
  static void take_closed_standard_handles() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
      if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
        const int null_fd = ::open("/dev/null", O_RDWR);
        // open returns the lowest free number, and the loop climbs from 0, so with only 1 closed
        // it returns 1 itself; that descriptor is already in place and must stay open.
        if (null_fd >= 0 && null_fd != fd) {
          ::dup2(null_fd, fd);
          ::close(null_fd);
        }
      }
    }
  }
};

}  // namespace

Process& system_process() {
  static PosixProcess instance;
  return instance;
}

}  // namespace pixpage::platform
