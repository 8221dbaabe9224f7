// The key wait of the return prompt, on the terminal that standard input is.
#pragma once

#include <chrono>

namespace pixpage::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits `pause`, throws away every key typed so far, then waits for one key press, read
  // without echo and with the interrupt keys taken as ordinary keys, so that any key, Ctrl-C
  // included, ends the wait. An escape sequence (an arrow key, say) counts as one key. The
  // terminal's settings are as they were when this returns. Returns at once when there is no
  // key to wait for: no terminal, or a background job.
  virtual void wait_for_key(std::chrono::milliseconds pause) = 0;
  // False for a background job, which the system would stop if it read the terminal: it gets
  // no prompt that it could not honour.
  virtual bool can_wait() const { return true; }
};

// Standard input's terminal.
Keyboard& terminal_keyboard();

}  // namespace pixpage::platform
