#include <windows.h>

#include "platform/system_settings.h"

namespace pixpage::platform {
namespace {

class Win32Settings final : public SystemSettings {
 public:
  void switch_for_run() override {
    // A failing disk operation then fails with its error code at once.
    found_error_mode_ = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    error_mode_switched_ = true;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) {
      return;  // no console input, no break checking
    }
    input_ = input;
    found_processed_ = (mode & ENABLE_PROCESSED_INPUT) != 0;
    ::SetConsoleMode(input_, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
  }

  // Only what this run switched is restored: a run that found the processed input off (another
  // run on the same console had switched it) leaves it to that run, which restores it.
  void restore() override {
    if (input_ != nullptr) {
      DWORD mode = 0;
      if (found_processed_ && ::GetConsoleMode(input_, &mode)) {
        ::SetConsoleMode(input_, mode | ENABLE_PROCESSED_INPUT);
      }
      input_ = nullptr;
    }
    if (error_mode_switched_) {
      ::SetErrorMode(found_error_mode_);
      error_mode_switched_ = false;
    }
  }

 private:
  HANDLE input_ = nullptr;
  bool found_processed_ = false;
  UINT found_error_mode_ = 0;
  bool error_mode_switched_ = false;
};

}  // namespace

SystemSettings& system_settings() {
  static Win32Settings instance;
  return instance;
}

}  // namespace pixpage::platform
