#include "platform/system_settings.h"

namespace pixpage::platform {
namespace {

// A Linux terminal has no break checking of system calls to switch off, and no critical-error
// dialog: there is nothing to save and nothing to put back.
class NoSettings final : public SystemSettings {
 public:
  void switch_for_run() override {}
  void put_back() override {}
};

}  // namespace

SystemSettings& system_settings() {
  static NoSettings instance;
  return instance;
}

}  // namespace pixpage::platform
