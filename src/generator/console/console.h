// Where the run's message lines go: the terminal screen, or a redirected standard output.
#pragma once

#include <string_view>

namespace pixpage {

// CGA text-mode colour numbers that the run uses.
inline constexpr int kLightGrey = 7;
inline constexpr int kYellow = 14;

class Console {
 public:
  virtual ~Console() = default;
  // Takes from the device what the message lines need, at the start of the run. A console
  // that needs nothing has nothing to do.
  virtual void start() {}
  // Shows `text` and ends the line. Never fails: output that cannot be written is dropped.
  virtual void write_line(std::string_view text) = 0;
  // Text written afterwards has this foreground; the background stays.
  virtual void set_colour(int foreground) = 0;
  // The failure report and the return prompt go to the device next, past this console: from
  // now until restore() the device is this run's alone (another run's message or prompt is not
  // written in between). A console that shares nothing has nothing to do.
  virtual void hold() {}
  // Everything this console wrote has reached the device, which shows its own colours again,
  // for what goes to it past this console. A console without colours has nothing to do.
  virtual void show_own_colours() {}
  // Restores the device's input before anything else reads it: an answer still awaited from
  // start() is waited for within its bound and taken out of the input, so that the next read
  // gets keys alone. Safe to call more than once.
  virtual void restore_input() {}
  // Restores the device as it was found, as far as this console changed it; safe to call more
  // than once. A console that changes nothing about its device has nothing to do.
  virtual void restore() {}
};

}  // namespace pixpage
