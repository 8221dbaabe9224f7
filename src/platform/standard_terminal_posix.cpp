// Standard output's terminal: one session with it, which the screen and the key wait share.
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/terminal_session_posix.h"

namespace pixpage::platform {
namespace {

TerminalSession& standard_output_session() {
  static TerminalSession session;
  return session;
}

}  // namespace

Terminal& system_terminal() {
  return terminal_over(standard_output_session());
}

Keyboard& terminal_keyboard() {
  return keyboard_over(standard_output_session());
}

}  // namespace pixpage::platform
