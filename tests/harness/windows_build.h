// The Windows build, run under Wine, for the tests that drive it from here: present when the
// environment names its folder (PIXPAGE_WINDOWS_BUILD) and Wine is on the PATH. The Wine prefix
// and its settings come from the environment too.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pixpage::testing {

struct WindowsBuild {
  std::filesystem::path wine;
  std::filesystem::path folder;  // pixpage.exe and the test programs

  std::filesystem::path program(const std::string& name) const { return folder / name; }
  // The command that runs one of the build's programs: wine and the program's path.
  std::vector<std::string> command(const std::string& name) const {
    return {wine.string(), program(name).string()};
  }
};

std::optional<WindowsBuild> windows_build();

// The build in a list of its own, none when there is none: the parameters of a test suite
// that runs only against it.
std::vector<WindowsBuild> windows_builds();

inline void PrintTo(const WindowsBuild& build, std::ostream* out) {
  *out << build.folder;
}

}  // namespace pixpage::testing
