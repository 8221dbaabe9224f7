#include <windows.h>

#include "platform/process.h"
#include "platform/terminal.h"

namespace pixpage::platform {
namespace {

// The console takes no control sequences: until its cells are written directly, message lines
// reach it as plain lines.
class ConsoleTerminal final : public Terminal {
 public:
  std::optional<std::string> type() override { return std::nullopt; }
  TerminalSize size() override { return {}; }
  std::optional<CursorReport> query_cursor(std::chrono::milliseconds) override {
    return std::nullopt;
  }
  void write(std::string_view bytes) override { write_standard_output(bytes); }
};

}  // namespace

Terminal& posix_terminal() {
  static ConsoleTerminal instance;
  return instance;
}

}  // namespace pixpage::platform
