/*
 * Probes once whether this machine lets a test mount a tmpfs in a mount namespace of its own, and
 * runs the tool against a pipe without a reader. private_mount_prefix() and
 * private_mount_refusal() return the two halves of one cached result, of which exactly one is
 * empty.
 */
#include "fault/fault_env.h"

#include <unistd.h>

#include "harness/run_binary.h"

namespace pixpage::testing {

bool is_root() {
  return ::geteuid() == 0;
}

namespace {

struct PrivateMount {
  std::vector<std::string> prefix;
  std::string refusal;
};

const PrivateMount& private_mount() {
  static const PrivateMount found = []() -> PrivateMount {
    const auto unshare = find_program("unshare");
    if (!unshare) return {{}, "unshare (util-linux) is not installed"};
    std::vector<std::string> candidate{*unshare, "-m"};
    // With -r the user is mapped to root inside a new user namespace, which mounting needs; real
    // root does without.
    if (!is_root()) candidate = {*unshare, "-r", "-m"};
    const std::string mount = "mount -t tmpfs -o size=16k tmpfs .";
    TempDir dir;
    // A real mount is tried, since unshare can be installed and still be refused. The mount ends
    // with the probe's namespace.
    std::vector<std::string> probe = candidate;
    probe.insert(probe.end(), {"/bin/sh", "-c", mount});
    const RunResult tried = run_in(dir.path(), probe);
    if (tried.exit_status == 0) return {candidate, ""};
    std::string command;
    for (const std::string& part : probe) command += part + " ";
    std::string said = tried.output;
    while (!said.empty() && said.back() == '\n') said.pop_back();
    if (said.empty()) said = "status " + std::to_string(tried.exit_status);
    return {{}, command + "failed: " + said};
  }();
  return found;
}

}  // namespace

const std::vector<std::string>& private_mount_prefix() {
  return private_mount().prefix;
}

const std::string& private_mount_refusal() {
  return private_mount().refusal;
}

std::string report(std::string_view text, std::string_view step) {
  return "\r\n" + std::string(text) + " in module PIXPAGE  at address 5049:" + std::string(step) +
         "\r\n";
}

int run_with_unread_output(const std::filesystem::path& dir) {
  int fds[2];
  // -2 keeps a pipe that could not be made apart from the tool's exit statuses and the -1 of a
  // signal.
  if (::pipe(fds) != 0) return -2;
  ::close(fds[0]);  // before the start, so that no reader is left anywhere
  const pid_t pid = start_child({PIXPAGE_BINARY}, {.dir = dir, .output = fds[1]});
  ::close(fds[1]);
  const RunResult result = wait_for_child(pid);
  fail_if_timed_out(result, {PIXPAGE_BINARY}, kRunLimit);
  return result.exit_status;
}

}  // namespace pixpage::testing
