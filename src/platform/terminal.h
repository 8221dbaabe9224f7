// The terminal that standard output is: its type, size, cursor position and a way to write to
// it. Thin calls that decide nothing.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ansi_sequences.h"

namespace pixpage::platform {

struct TerminalSize {
  int rows = 0;     // 0 when the terminal does not say
  int columns = 0;  // 0 when the terminal does not say
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The TERM variable; nullopt when it is not set.
  virtual std::optional<std::string> type() = 0;
  virtual TerminalSize size() = 0;
  // Asks the controlling terminal where its cursor is and waits up to `deadline` for the
  // answer. nullopt when there is no answer, no controlling terminal, or when the process is
  // not in the terminal's foreground process group (it must not change the terminal's modes).
  virtual std::optional<CursorReport> query_cursor(std::chrono::milliseconds deadline) = 0;
  // Hands `bytes` to standard output in one write; what cannot be written is dropped.
  virtual void write(std::string_view bytes) = 0;
};

// The terminal of standard output.
Terminal& posix_terminal();

}  // namespace pixpage::platform
