// Message lines as plain bytes on a standard output that is not the console.
#pragma once

#include <string_view>

#include "function_ref.h"
#include "generator/console/console.h"
#include "platform/terminal.h"

namespace pixpage {

class RedirectedConsole final : public Console {
 public:
  // `output` takes each line whole; what it cannot write it drops. A standard output that is a
  // terminal all the same (a run in a session of its own, which that terminal does not control)
  // gets the line while the run holds `terminal`, as a screen line would.
  RedirectedConsole(platform::Terminal& terminal, FunctionRef<void(std::string_view)> output)
      : terminal_(terminal), output_(output) {}

  void write_line(std::string_view text) override;
  // A redirected output carries no colour.
  void set_colour(int) override {}

 private:
  platform::Terminal& terminal_;
  FunctionRef<void(std::string_view)> output_;
};

}  // namespace pixpage
