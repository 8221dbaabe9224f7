#include <windows.h>

#include "platform/console_lock_win32.h"
#include "platform/keyboard.h"

namespace pixpage::platform {
namespace {

// Set by the console's control handler. With processed input switched off Ctrl-C reaches the
// console input as a key; a console that still turns it into a control event (Wine does) ends
// the wait through this instead, and the process is not ended by the default handler.
HANDLE break_pressed = nullptr;

BOOL WINAPI on_control_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (break_pressed != nullptr) ::SetEvent(break_pressed);
  return TRUE;
}

bool is_lone_modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The pause, spent waiting on the console input and throwing away whatever arrives. A console
// whose keys come from a terminal (Wine's) takes in what was typed only while someone waits
// for input; waiting here lets it, so that keys typed ahead are gone when the pause ends.
void throw_away_keys_for(HANDLE input, std::chrono::milliseconds pause) {
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(pause.count());
  for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
    const DWORD woke = ::WaitForSingleObject(input, static_cast<DWORD>(end - now));
    if (woke == WAIT_TIMEOUT) return;
    if (woke != WAIT_OBJECT_0) {
      ::Sleep(static_cast<DWORD>(end - now));
      return;
    }
    ::FlushConsoleInputBuffer(input);
  }
}

// Switches `modes` on again, leaving the console's other modes as they are now.
void switch_on(HANDLE input, DWORD modes) {
  DWORD now = 0;
  if (::GetConsoleMode(input, &now)) ::SetConsoleMode(input, now | modes);
}

class ConsoleKeyboard final : public Keyboard {
 public:
  // After a wait for the console in vain another run holds it and may be reading the keys.
  bool can_wait() const override { return !console_wait_was_in_vain(); }

  void wait_for_key(std::chrono::milliseconds pause) override {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD found_mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        !::GetConsoleMode(input, &found_mode)) {
      return;
    }
    break_pressed = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (break_pressed == nullptr) return;
    // From here a break is caught, so one typed during the pause does not end the process.
    ::SetConsoleCtrlHandler(on_control_event, TRUE);
    throw_away_keys_for(input, pause);
    ::ResetEvent(break_pressed);
    ::FlushConsoleInputBuffer(input);
    // Read without echo, and with Ctrl-C as a key where the console gives it as one.
    constexpr DWORD kKeyWait = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    const DWORD switched_off = found_mode & kKeyWait;
    ::SetConsoleMode(input, found_mode & ~kKeyWait);
    const HANDLE waits[] = {input, break_pressed};
    for (;;) {
      const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (woke != WAIT_OBJECT_0) break;  // the break, or a wait that failed
      INPUT_RECORD record{};
      DWORD count = 0;
      if (!::ReadConsoleInputA(input, &record, 1, &count)) break;
      if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
          !is_lone_modifier(record.Event.KeyEvent.wVirtualKeyCode)) {
        break;
      }
    }
    // Only the modes this wait switched off go back on: another run's key wait may have
    // switched them off before this one began.
    switch_on(input, switched_off);
    ::SetConsoleCtrlHandler(on_control_event, FALSE);
    ::CloseHandle(break_pressed);
    break_pressed = nullptr;
  }
};

}  // namespace

Keyboard& terminal_keyboard() {
  static ConsoleKeyboard instance;
  return instance;
}

}  // namespace pixpage::platform
