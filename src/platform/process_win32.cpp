#include <windows.h>

#include <cstdlib>

#include "platform/process.h"

namespace pixpage::platform {
namespace {

// A character device is not yet the console (NUL and the serial ports are character devices
// too); only the console's own handles have a console mode.
bool is_console(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (::GetFileType(handle) != FILE_TYPE_CHAR) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// The console is the one terminal a Windows process can have.
ConsoleFlags detect_console_flags() {
  const bool output_is_console = is_console(STD_OUTPUT_HANDLE);
  return {is_console(STD_INPUT_HANDLE), output_is_console, output_is_console};
}

void write_standard_output(std::string_view bytes) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote == 0) {
      return;
    }
    bytes.remove_prefix(wrote);
  }
}

namespace {

class Win32Process final : public Process {
 public:
  // A file opened later never becomes a standard handle on Windows: a missing one stays missing,
  // and writes to it are dropped. A closed pipe or a full disk already comes back from WriteFile
  // as an error: no signal ends a Windows process for it. Nothing to ready.
  void prepare_for_run() override {}

  [[noreturn]] void end(int status) override { std::exit(status); }
};

}  // namespace

Process& system_process() {
  static Win32Process instance;
  return instance;
}

}  // namespace pixpage::platform
