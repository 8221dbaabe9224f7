// What the run changes in the system for as long as it lasts: on Windows the break checking of
// the console input (its processed-input mode) and the critical-error dialogs, which must never
// ask the user to abort, retry or fail. Linux has neither setting: nothing is changed there.
#pragma once

namespace pixpage::platform {

class SystemSettings {
 public:
  virtual ~SystemSettings() = default;
  // Saves the settings found and switches them for the run.
  virtual void switch_for_run() = 0;
  // Restores what switch_for_run found. Safe to call more than once.
  virtual void restore() = 0;
};

SystemSettings& system_settings();

}  // namespace pixpage::platform
