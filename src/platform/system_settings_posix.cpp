#include "platform/system_settings.h"

namespace pixpage::platform {
namespace {

// A Linux terminal has no break checking of system calls to switch off, and no critical-error
// dialog: there is nothing to save and nothing to restore.
class NoSettings final : public SystemSettings {
 public:
  void switch_for_run() override {}
  void restore() override {}
};

}  // namespace

SystemSettings& system_settings() {
  static NoSettings instance;
  return instance;
}

}  // namespace pixpage::platform
