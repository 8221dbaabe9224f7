/*
 * Looks up the Windows build's folder in the environment and Wine through find_program, giving
 * nothing unless both are there.
 */
#include "harness/windows_build.h"

#include <cstdlib>

#include "harness/child_process.h"

namespace pixpage::testing {

std::optional<WindowsBuild> windows_build() {
  const char* folder = std::getenv("PIXPAGE_WINDOWS_BUILD");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  const std::optional<std::filesystem::path> wine = find_program("wine");
  if (!wine) return std::nullopt;
  // Made absolute now, so that a command started in another directory still finds it.
  return WindowsBuild{*wine, std::filesystem::absolute(folder)};
}

std::vector<WindowsBuild> windows_builds() {
  std::vector<WindowsBuild> found;
  if (std::optional<WindowsBuild> build = windows_build()) found.push_back(*build);
  return found;
}

}  // namespace pixpage::testing
