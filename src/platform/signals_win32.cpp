#include "platform/signals_win32.h"

namespace pixpage::platform {
namespace {

// What the control handler reads: the one record of the handler, as on POSIX.
HANDLE break_pressed = nullptr;

BOOL WINAPI on_control_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (break_pressed != nullptr) ::SetEvent(break_pressed);
  return TRUE;
}

}  // namespace

BreaksCaught::BreaksCaught() {
  break_pressed = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (break_pressed != nullptr) ::SetConsoleCtrlHandler(on_control_event, TRUE);
}

BreaksCaught::~BreaksCaught() {
  if (break_pressed == nullptr) return;
  ::SetConsoleCtrlHandler(on_control_event, FALSE);
  ::CloseHandle(break_pressed);
  break_pressed = nullptr;
}

HANDLE BreaksCaught::event() const {
  return break_pressed;
}

}  // namespace pixpage::platform
