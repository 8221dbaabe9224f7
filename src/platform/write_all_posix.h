// A whole buffer written to a descriptor, across short counts and interrupted calls.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/interrupted_retries_posix.h"

namespace pixpage::platform {

// False when the descriptor takes no more of `bytes`.
inline bool write_all(int fd, std::string_view bytes) {
  InterruptedRetries retries;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && retries.again(errno)) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace pixpage::platform
