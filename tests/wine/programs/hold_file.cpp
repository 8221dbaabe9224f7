// Test program: holds a file open for reading and writing without sharing it, as another
// program may, until it is told to let go.
//
//   hold_file PATH
//
// Creates the file "held" once PATH is open (or "not-held" with the error code when it cannot
// be opened), and closes PATH when a file "release" appears.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void write_text_file(const char* name, const std::string& text) {
  if (FILE* file = std::fopen(name, "wb")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 120;
  const HANDLE file = ::CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    write_text_file("not-held", std::to_string(::GetLastError()));
    return 1;
  }
  write_text_file("held", "");
  while (::GetFileAttributesA("release") == INVALID_FILE_ATTRIBUTES) ::Sleep(10);
  ::CloseHandle(file);
  return 0;
}
