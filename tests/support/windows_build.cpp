/*
 * Pairs the build folder named in the environment with the Wine found, or yields nothing if either
 * is missing.
 */
#include "support/windows_build.h"

#include <cstdlib>

#include "support/child_process.h"

namespace pixpage::testing {

std::optional<WindowsBuild> windows_build() {
  const char* folder = std::getenv("PIXPAGE_WINDOWS_BUILD");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  const std::optional<std::filesystem::path> wine = find_program("wine");
  if (!wine) return std::nullopt;
  // A relative folder is resolved now, so later directory changes don't affect it.
  return WindowsBuild{*wine, std::filesystem::absolute(folder)};
}

}  // namespace pixpage::testing
