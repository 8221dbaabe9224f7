// What the tests with real fault conditions need from the machine, and how they run the tool
// under those conditions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pixpage::testing {

bool is_root();

// The command prefix that runs a program in a private mount namespace where it may mount a
// tmpfs: as root a plain mount namespace, else one inside a user namespace. Empty when this
// machine allows neither; private_mount_refusal() then says why.
const std::vector<std::string>& private_mount_prefix();

// Why there is no private mount here: the command tried and what it printed, for a test's
// skip message. Empty when private_mount_prefix() is not.
const std::string& private_mount_refusal();

// The tool's report for `text` at the step with location `step` (hex digits), as it prints it
// when no return prompt follows.
std::string report(std::string_view text, std::string_view step);

// Runs the tool in `dir` with standard output a pipe that nobody reads: the exit status, or
// -1 if a signal ended it.
int run_with_unread_output(const std::filesystem::path& dir);

}  // namespace pixpage::testing
