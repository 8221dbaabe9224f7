#include <windows.h>

#include "platform/process.h"

namespace pixpage::platform {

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

// A closed pipe or a full disk already comes back from WriteFile as an error: no signal ends
// a Windows process for it.
void ignore_write_signals() {}

}  // namespace pixpage::platform
