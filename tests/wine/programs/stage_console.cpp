// Test program: sets the console up as a test needs it, runs a program in the same console and
// ends with that program's exit status. Run by the console tests in a tmux pane under Wine,
// which knows the screen only through what the console itself was told.
//
//   stage_console [--cursor ROW,COLUMN] [--marker TEXT] [--colour ATTRIBUTE] [--wait-for-go]
//                 [--after TEXT] PROGRAM
//
// --cursor      places the cursor (counted from 1 in the console window) before PROGRAM starts
// --colour      sets the console's text attribute (hexadecimal, 1F for white on blue) before
//               PROGRAM starts, as a PowerShell console has its own
// --marker      writes TEXT at the start of the window's last row
// --wait-for-go creates the file "ready" and starts PROGRAM once a file "go" appears, so that
//               keys typed in between are typed ahead of it
// --after       writes TEXT as console text once PROGRAM has ended
// The console input mode found before PROGRAM and the one it left are written to the files
// "mode.before" and "mode.after". The file "waiting" is created once PROGRAM has switched the
// echo of the console input off, which it does right before it waits for a key.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void write_text_file(const char* name, const std::string& text) {
  if (FILE* file = std::fopen(name, "wb")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

std::string mode_of(HANDLE input) {
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode)) return "none";
  return std::to_string(mode);
}

// A Ctrl-C at the console reaches every program in it; this one stays to see PROGRAM end.
BOOL WINAPI stay_on_break(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int main(int argc, char** argv) {
  int row = 0;
  int column = 0;
  const char* marker = nullptr;
  const char* after = nullptr;
  unsigned colour = 0x100;  // none
  bool wait_for_go = false;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--cursor") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &row, &column) != 2) return 120;
    } else if (std::strcmp(argv[i], "--marker") == 0 && i + 1 < argc) {
      marker = argv[++i];
    } else if (std::strcmp(argv[i], "--colour") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%x", &colour) != 1 || colour > 0xFF) return 120;
    } else if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc) {
      after = argv[++i];
    } else if (std::strcmp(argv[i], "--wait-for-go") == 0) {
      wait_for_go = true;
    } else {
      return 120;
    }
  }
  if (i + 1 != argc) return 120;

  ::SetConsoleCtrlHandler(stay_on_break, TRUE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (marker != nullptr || row > 0) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output, &info)) return 121;
    const SMALL_RECT window = info.srWindow;
    if (marker != nullptr) {
      DWORD done = 0;
      ::WriteConsoleOutputCharacterA(output, marker, static_cast<DWORD>(std::strlen(marker)),
                                     COORD{window.Left, window.Bottom}, &done);
    }
    if (row > 0) {
      ::SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(window.Left + column - 1),
                                               static_cast<SHORT>(window.Top + row - 1)});
    }
  }
  if (colour <= 0xFF) ::SetConsoleTextAttribute(output, static_cast<WORD>(colour));
  if (wait_for_go) {
    write_text_file("ready", "");
    while (::GetFileAttributesA("go") == INVALID_FILE_ATTRIBUTES) ::Sleep(10);
  }

  write_text_file("mode.before", mode_of(input));
  std::string command = std::string("\"") + argv[i] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 122;
  }
  while (::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
    DWORD mode = 0;
    if (::GetConsoleMode(input, &mode) && (mode & ENABLE_ECHO_INPUT) == 0) {
      write_text_file("waiting", "");
      break;
    }
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  write_text_file("mode.after", mode_of(input));
  if (after != nullptr) {
    DWORD done = 0;
    ::WriteConsoleA(output, after, static_cast<DWORD>(std::strlen(after)), &done, nullptr);
  }
  return static_cast<int>(status);
}
