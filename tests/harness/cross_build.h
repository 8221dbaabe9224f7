// A build for another architecture (scripts/build-cross), run here under its emulator, for the
// tests that drive its tool from outside: present when the environment names its folder
// (PIXPAGE_CROSS_BUILD) and the command that runs its programs (PIXPAGE_CROSS_EMULATOR, its
// words separated by ';' as the build's CMAKE_CROSSCOMPILING_EMULATOR has them), and the
// emulator is on the PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pixpage::testing {

struct CrossBuild {
  std::vector<std::string> emulator;
  std::string folder;

  // The command that runs one of the build's programs under the emulator.
  std::vector<std::string> command(const std::string& name) const {
    std::vector<std::string> all = emulator;
    all.push_back(folder + "/" + name);
    return all;
  }
};

std::optional<CrossBuild> cross_build();

}  // namespace pixpage::testing
