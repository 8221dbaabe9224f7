// What the tests with real fault conditions need from the machine, and how they run the tool
// under those conditions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixpage::testing {

// The path of a program on PATH, if there is one.
std::optional<std::string> find_program(std::string_view name);

bool is_root();

// The command prefix that runs a program in a private mount namespace where it may mount a
// tmpfs: as root a plain mount namespace, else one inside a user namespace. Empty when this
// machine allows neither.
const std::vector<std::string>& private_mount_prefix();

// The tool's report for `text` at the step with location `step` (hex digits), as it prints it
// when no return prompt follows.
std::string report(std::string_view text, std::string_view step);

// Runs `argv` and returns what it printed on standard output and standard error. Unlike
// run_in it waits for the process alone, not for everything that inherits its output (a tmux
// server does).
std::string run_command(const std::vector<std::string>& argv);

// Runs the tool in `dir` with standard output a pipe that nobody reads: the exit status, or
// -1 if a signal ended it.
int run_with_unread_output(const std::filesystem::path& dir);

}  // namespace pixpage::testing
