#include <cerrno>

#include "platform/terminal_modes.h"

namespace pixpage::platform {
namespace {

bool set_now(int fd, const termios& modes) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

TerminalModes::TerminalModes(int fd) : fd_(fd), found_(::tcgetattr(fd, &saved_) == 0) {}

TerminalModes::~TerminalModes() {
  restore();
}

void TerminalModes::restore() {
  if (changed_) set_now(fd_, saved_);
  changed_ = false;
}

bool TerminalModes::apply(const termios& modes) {
  if (!found_) return false;
  changed_ = true;  // even a refused change may have taken part of the modes
  return set_now(fd_, modes);
}

}  // namespace pixpage::platform
