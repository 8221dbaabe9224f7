#include <windows.h>

#include "platform/ansi_sequences.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace pixpage::platform {
namespace {

// The console takes no control sequences: until its cells are written directly, message lines
// reach it as plain lines.
class PlainLines final : public AnsiScreen {
 public:
  PlainLines() { set_plain(true); }

 protected:
  void emit(std::string_view bytes) override { write_standard_output(bytes); }
};

class ConsoleTerminal final : public Terminal {
 public:
  ScreenStart start() override { return {}; }
  ScreenSink& sink() override { return lines_; }
  void hand_back() override {}

 private:
  PlainLines lines_;
};

}  // namespace

Terminal& posix_terminal() {
  static ConsoleTerminal instance;
  return instance;
}

}  // namespace pixpage::platform
