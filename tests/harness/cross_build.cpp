/*
 * Builds a CrossBuild from two environment variables, or gives nullopt when either is unset or
 * empty or the emulator cannot be found.
 */
#include "harness/cross_build.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "harness/child_process.h"

namespace pixpage::testing {

std::optional<CrossBuild> cross_build() {
  const char* folder = std::getenv("PIXPAGE_CROSS_BUILD");
  const char* emulator = std::getenv("PIXPAGE_CROSS_EMULATOR");
  if (folder == nullptr || *folder == '\0' || emulator == nullptr || *emulator == '\0') {
    return std::nullopt;
  }
  CrossBuild build{{}, std::filesystem::absolute(folder).string()};
  std::istringstream words{emulator};
  // "emu;-L;/root" gives three words. The value is not empty here, so there is at least one and
  // front() is valid.
  for (std::string word; std::getline(words, word, ';');) build.emulator.push_back(word);
  // The emulator by its path, as a child is started.
  const std::optional<std::filesystem::path> program = find_program(build.emulator.front());
  if (!program) return std::nullopt;
  build.emulator.front() = program->string();
  return build;
}

}  // namespace pixpage::testing
