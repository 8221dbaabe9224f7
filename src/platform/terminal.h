// The terminal that standard output is, as the screen console sees it: what it says of its
// screen at start, and the screen operations. Thin calls that decide nothing.
#pragma once

#include <optional>

#include "platform/screen_sink.h"

namespace pixpage::platform {

struct TerminalSize {
  int rows = 0;     // 0 when the terminal does not say
  int columns = 0;  // 0 when the terminal does not say
};

struct CursorReport {
  int row = 0;
  int column = 0;
};

struct ScreenStart {
  TerminalSize size;
  // nullopt when nobody knows where the cursor stands: the terminal did not answer in time,
  // cannot be addressed, or belongs to another process group.
  std::optional<CursorReport> cursor;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Reads the screen's size and where its cursor stands. Asked once, before anything is
  // written; it writes nothing to the screen itself.
  virtual ScreenStart start() = 0;
  // Where the screen operations go.
  virtual ScreenSink& sink() = 0;
  // Puts back what start() changed, before the terminal's input is read again or the process
  // ends. Safe to call more than once.
  virtual void hand_back() = 0;
};

// The terminal of standard output.
Terminal& system_terminal();

}  // namespace pixpage::platform
