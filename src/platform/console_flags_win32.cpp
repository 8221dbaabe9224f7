#include <windows.h>

#include "platform/console_flags.h"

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

ConsoleFlags detect_console_flags() {
  return {is_console(STD_INPUT_HANDLE), is_console(STD_OUTPUT_HANDLE)};
}

}  // namespace pixpage::platform
