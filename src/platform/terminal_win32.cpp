// The Windows console as the run's terminal: one class for its screen, its turn among the runs
// that share it and its key wait.
//
//   The screen    the console window's cells written directly with their attributes, the cursor
//                 placed by the console itself, no control sequence ever. Rows and columns count
//                 from the window's top left cell, which need not be the top left of the screen
//                 buffer.
//   The holder    a mutex named after the console's window. A console without a window (Wine
//                 without a display) is written to all the same.
//   The key wait  console input records, the pause spent throwing keys away.
#include <windows.h>

#include <cstdio>

#include "platform/process.h"
#include "platform/signals_win32.h"
#include "platform/terminal.h"

namespace pixpage::platform {
namespace {

// A CGA colour pair is a console attribute as it stands: background in the high four bits.
WORD attribute_of(TextColour colour) {
  return static_cast<WORD>(((colour.background & 0x0F) << 4) | (colour.foreground & 0x0F));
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

class ConsoleTerminal final : public Terminal, public ScreenSink {
 public:
  explicit ConsoleTerminal(ConsoleFlags flags) : output_is_console_(flags.output_is_console) {}
  ~ConsoleTerminal() override {
    let_go();
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }

  // ---- The screen ----

  ScreenStart start() override { return read_screen(); }

  // The window and the cursor are read again once the console is held: another run may have
  // written meanwhile. Reading them changes nothing, so it is done whenever the size may have
  // changed too.
  std::optional<ScreenStart> recheck() override {
    hold();
    if (read_since_hold_ && window_size() == size_) return std::nullopt;
    ScreenStart now = read_screen();
    read_since_hold_ = true;
    size_ = now.size;
    return now;
  }

  ScreenSink& sink() override { return *this; }

  void place_cursor(int row, int column) override {
    row_ = row;
    column_ = column;
    cursor_moved_ = true;
  }

  void set_colour(TextColour colour) override { attribute_ = attribute_of(colour); }

  void put_bytes(std::string_view bytes) override {
    const COORD at = cell(row_, column_);
    const auto count = static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    ::WriteConsoleOutputCharacterA(output_, bytes.data(), count, at, &done);
    ::FillConsoleOutputAttribute(output_, attribute_, count, at, &done);
    column_ += static_cast<int>(bytes.size());
    cursor_moved_ = true;
  }

  // The row that comes in takes the console's own attributes, as they were at the start.
  void scroll_up(int bottom_row) override {
    const CHAR_INFO blank{{' '}, own_attribute_};
    const SHORT bottom = static_cast<SHORT>(window_.Top + bottom_row - 1);
    if (bottom_row > 1) {
      // Rows 2..bottom_row to row 1, clipped to the band. (The band itself with a destination
      // one row above the window is the same move, but Wine refuses a destination outside the
      // buffer.)
      const SMALL_RECT source{window_.Left, static_cast<SHORT>(window_.Top + 1), window_.Right,
                              bottom};
      const SMALL_RECT clip{window_.Left, window_.Top, window_.Right, bottom};
      ::ScrollConsoleScreenBufferA(output_, &source, &clip, COORD{window_.Left, window_.Top},
                                   &blank);
    } else {
      const DWORD width = static_cast<DWORD>(window_.Right - window_.Left + 1);
      DWORD done = 0;
      ::FillConsoleOutputCharacterA(output_, ' ', width, COORD{window_.Left, bottom}, &done);
      ::FillConsoleOutputAttribute(output_, own_attribute_, width, COORD{window_.Left, bottom},
                                   &done);
    }
  }

  // The console writes, wraps and scrolls a line of text itself, in its text attribute: the
  // text in the colour set, the line end in its own, so that a row it brings in at the foot
  // takes them, and what is written after the run too.
  void put_line(std::string_view text) override {
    ::SetConsoleTextAttribute(output_, attribute_);
    text_attribute_set_ = true;
    write_standard_output(text);
    reset_colour();
    write_standard_output("\r\n");
  }

  // The text attribute found at the start, for what comes after the run (a PowerShell
  // console's white on blue stays white on blue).
  void reset_colour() override {
    if (text_attribute_set_) ::SetConsoleTextAttribute(output_, own_attribute_);
  }

  void flush() override {
    if (!cursor_moved_) return;
    cursor_moved_ = false;
    // A column beyond the last stands for a wrap still to come; the console cursor waits in
    // the last cell until the next line end places it.
    const int width = window_.Right - window_.Left + 1;
    ::SetConsoleCursorPosition(output_, cell(row_, column_ > width ? width : column_));
  }

  // ---- The holder ----

  // A standard output that is not the console (a file, a pipe) takes its lines without it.
  void hold() override {
    if (!output_is_console_ || held_ || gave_up_) return;
    if (mutex_ == nullptr) {
      const HWND window = ::GetConsoleWindow();
      if (window == nullptr) return;
      char name[64];
      std::snprintf(name, sizeof name, "Local\\pixpage-console-%llx",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
      mutex_ = ::CreateMutexA(nullptr, FALSE, name);
      if (mutex_ == nullptr) return;
    }
    // Abandoned by a run that ended without letting go: held now all the same. A holder that
    // never lets go (a suspended run) keeps this one waiting no longer than the patience; it
    // then writes without the console held.
    const DWORD woke = ::WaitForSingleObject(mutex_, static_cast<DWORD>(kHolderPatienceMs));
    held_ = woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED;
    gave_up_ = woke == WAIT_TIMEOUT;
  }

  // ---- The key wait ----

  // After a wait for the console in vain another run holds it and may be reading the keys.
  bool can_wait() const override { return !gave_up_; }

  void wait_for_key(std::chrono::milliseconds pause) override {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD found_mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        !::GetConsoleMode(input, &found_mode)) {
      return;
    }
    // From here a break is caught, so one typed during the pause does not end the process.
    const BreaksCaught breaks;
    if (breaks.event() == nullptr) return;
    throw_away_keys_for(input, pause);
    ::ResetEvent(breaks.event());
    ::FlushConsoleInputBuffer(input);
    // Read without echo, and with Ctrl-C as a key where the console gives it as one.
    constexpr DWORD kKeyWait = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    const DWORD switched_off = found_mode & kKeyWait;
    ::SetConsoleMode(input, found_mode & ~kKeyWait);
    const HANDLE waits[] = {input, breaks.event()};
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
  }

  // ---- The end ----

  // Reading the window and the cursor changed nothing.
  void restore_input() override {}

  void restore() override {
    reset_colour();
    flush();
    let_go();
    read_since_hold_ = false;
  }

 private:
  // Reads the window and the cursor; nothing is known when standard output has no console
  // screen buffer. The console's own attributes are those of the first reading.
  ScreenStart read_screen() {
    output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE ||
        !::GetConsoleScreenBufferInfo(output_, &info)) {
      return {};
    }
    window_ = info.srWindow;
    if (!own_attribute_read_) {
      own_attribute_ = info.wAttributes;
      own_attribute_read_ = true;
    }
    const int rows = window_.Bottom - window_.Top + 1;
    const int columns = window_.Right - window_.Left + 1;
    const COORD cursor = info.dwCursorPosition;
    ScreenStart start{{rows, columns}, std::nullopt};
    // A cursor outside the window (scrolled out of sight) has no place on the screen.
    if (cursor.Y >= window_.Top && cursor.Y <= window_.Bottom && cursor.X >= window_.Left &&
        cursor.X <= window_.Right) {
      start.cursor = CursorReport{cursor.Y - window_.Top + 1, cursor.X - window_.Left + 1};
      // Where the bytes go until the cursor is placed.
      row_ = start.cursor->row;
      column_ = start.cursor->column;
    }
    return start;
  }

  // The window's size now.
  TerminalSize window_size() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_, &info)) return {};
    return {info.srWindow.Bottom - info.srWindow.Top + 1,
            info.srWindow.Right - info.srWindow.Left + 1};
  }

  COORD cell(int row, int column) const {
    return {static_cast<SHORT>(window_.Left + column - 1),
            static_cast<SHORT>(window_.Top + row - 1)};
  }

  void let_go() {
    if (!held_) return;
    ::ReleaseMutex(mutex_);
    held_ = false;
  }

  // The screen.
  HANDLE output_ = INVALID_HANDLE_VALUE;
  SMALL_RECT window_{};
  // What the cells written next take, as set_colour said; the sink's record of what the console
  // is told, as AnsiScreen's of what the terminal was sent.
  WORD attribute_ = attribute_of(kNormalColour);
  WORD own_attribute_ = attribute_of(kNormalColour);
  bool own_attribute_read_ = false;
  int row_ = 1;
  int column_ = 1;
  bool cursor_moved_ = false;
  bool text_attribute_set_ = false;  // whether this run set the console's text attribute
  bool read_since_hold_ = false;
  TerminalSize size_;
  // The holder.
  bool output_is_console_;
  HANDLE mutex_ = nullptr;
  bool held_ = false;
  bool gave_up_ = false;  // once waited in vain, not again
};

}  // namespace

int with_system_terminal(ConsoleFlags flags, FunctionRef<int(Terminal&)> run) {
  ConsoleTerminal terminal(flags);
  return run(terminal);
}

}  // namespace pixpage::platform
