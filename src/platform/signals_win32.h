// The process's signals on Windows: the console's control events. A console that still turns
// Ctrl-C or Ctrl-Break into an event (Wine does, even with processed input switched off) would
// end the process by the default handler; while the return prompt waits, the event is the key
// that ends the wait instead.
#pragma once

#include <windows.h>

namespace pixpage::platform {

// While it lives, a Ctrl-C or Ctrl-Break at the console sets event() instead of ending the
// process. One at a time.
class BreaksCaught {
 public:
  BreaksCaught();
  ~BreaksCaught();
  BreaksCaught(const BreaksCaught&) = delete;
  BreaksCaught& operator=(const BreaksCaught&) = delete;

  // Set once a break came; nullptr when none could be made, and then nothing is caught.
  HANDLE event() const;
};

}  // namespace pixpage::platform
