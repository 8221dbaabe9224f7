/*
 * Compares the session of each standard stream's terminal with the process's own.
 */
#include <termios.h>
#include <unistd.h>

#include "platform/console_flags.h"

namespace pixpage::platform {
namespace {

bool is_controlling_terminal(int fd) {
  if (!::isatty(fd)) return false;
  const pid_t session = ::tcgetsid(fd);
  // tcgetsid gives -1 for a terminal that does not control the caller.
  return session >= 0 && session == ::getsid(0);
}

}  // namespace

ConsoleFlags detect_console_flags() {
  return {is_controlling_terminal(STDIN_FILENO), is_controlling_terminal(STDOUT_FILENO)};
}

}  // namespace pixpage::platform
