// Where the run's message lines go: the terminal screen, or a redirected standard output.
#pragma once

#include <string_view>

#include "platform/screen_sink.h"

namespace pixpage {

// CGA text-mode colour numbers that the run uses.
using platform::kLightGrey;
using platform::kYellow;

// The message lines alone: the end of the run (report, prompt, restore) talks to the terminal.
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
};

}  // namespace pixpage
