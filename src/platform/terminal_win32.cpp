#include <windows.h>

#include <cstdio>

#include "platform/console_lock_win32.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace pixpage::platform {
namespace {

// A CGA colour pair is a console attribute as it stands: background in the high four bits.
WORD attribute_of(int foreground, int background) {
  return static_cast<WORD>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

// The console window as the screen: its cells written directly with their attributes, the
// cursor placed by the console itself, no control sequence ever. Rows and columns count from
// the window's top left cell, which need not be the top left of the screen buffer.
class ConsoleScreen final : public ScreenSink {
 public:
  // Reads the window and the cursor; nothing is known when standard output has no console
  // screen buffer.
  ScreenStart start() {
    output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE ||
        !::GetConsoleScreenBufferInfo(output_, &info)) {
      return {};
    }
    window_ = info.srWindow;
    own_attribute_ = info.wAttributes;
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

  void place_cursor(int row, int column) override {
    row_ = row;
    column_ = column;
    cursor_moved_ = true;
  }

  void set_colour(int foreground, int background) override {
    attribute_ = attribute_of(foreground, background);
    coloured_ = true;
    // Also the colour of what is written to the console as text: a line of put_line and,
    // after the run, whatever comes next.
    ::SetConsoleTextAttribute(output_, attribute_);
  }

  void put_bytes(std::string_view bytes) override {
    const COORD at = cell(row_, column_);
    const auto count = static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    ::WriteConsoleOutputCharacterA(output_, bytes.data(), count, at, &done);
    ::FillConsoleOutputAttribute(output_, attribute_, count, at, &done);
    column_ += static_cast<int>(bytes.size());
    cursor_moved_ = true;
  }

  // The row that comes in takes the console's own colours, as they were at the start.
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

  // The console writes, wraps and scrolls a line of text itself, in the text attribute; the
  // line end in its own, so that a row it brings in at the foot takes them.
  void put_line(std::string_view text) override {
    write_standard_output(text);
    ::SetConsoleTextAttribute(output_, own_attribute_);
    write_standard_output("\r\n");
    ::SetConsoleTextAttribute(output_, attribute_);
  }

  // The console keeps the run's own text colour, 7 on 0, for what comes after it; a run that set
  // no colour leaves the console's as it found it.
  void reset_colour() override {
    if (coloured_) set_colour(7, 0);
  }

  void flush() override {
    if (!cursor_moved_) return;
    cursor_moved_ = false;
    // A column beyond the last stands for a wrap still to come; the console cursor waits in
    // the last cell until the next line end places it.
    const int width = window_.Right - window_.Left + 1;
    ::SetConsoleCursorPosition(output_, cell(row_, column_ > width ? width : column_));
  }

 private:
  COORD cell(int row, int column) const {
    return {static_cast<SHORT>(window_.Left + column - 1),
            static_cast<SHORT>(window_.Top + row - 1)};
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  SMALL_RECT window_{};
  WORD attribute_ = attribute_of(7, 0);
  WORD own_attribute_ = attribute_of(7, 0);
  int row_ = 1;
  int column_ = 1;
  bool cursor_moved_ = false;
  bool coloured_ = false;  // whether this run set the text attribute
};

// One run at a time writes to a console that several share: a mutex named after the console's
// window. A console without a window (Wine without a display) is written to all the same.
class ConsoleLock {
 public:
  ~ConsoleLock() {
    give_up();
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }

  void take() {
    if (held_ || gave_up_) return;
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

  bool waited_in_vain() const { return gave_up_; }

  void give_up() {
    if (!held_) return;
    ::ReleaseMutex(mutex_);
    held_ = false;
  }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
  bool gave_up_ = false;  // once waited in vain, not again
};

class ConsoleTerminal final : public Terminal {
 public:
  ScreenStart start() override { return screen_.start(); }
  void hold() override { lock_.take(); }
  // The window and the cursor are read again once the console is held: another run may have
  // written meanwhile. Reading them changes nothing, so it is done whenever the size may have
  // changed too.
  std::optional<ScreenStart> recheck() override {
    hold();
    if (read_since_hold_ && screen_.window_size() == size_) return std::nullopt;
    ScreenStart now = screen_.start();
    read_since_hold_ = true;
    size_ = now.size;
    return now;
  }
  ScreenSink& sink() override { return screen_; }
  bool waited_in_vain() const { return lock_.waited_in_vain(); }
  // Reading the window and the cursor changed nothing.
  void restore_input() override {}
  void restore() override {
    lock_.give_up();
    read_since_hold_ = false;
  }

 private:
  ConsoleScreen screen_;
  ConsoleLock lock_;
  bool read_since_hold_ = false;
  TerminalSize size_;
};

ConsoleTerminal& console_terminal() {
  static ConsoleTerminal instance;
  return instance;
}

}  // namespace

Terminal& system_terminal() {
  return console_terminal();
}

bool console_wait_was_in_vain() {
  return console_terminal().waited_in_vain();
}

}  // namespace pixpage::platform
