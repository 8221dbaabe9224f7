#include "fault/fault_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "support/run_binary.h"

namespace pixpage::testing {

std::optional<std::string> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool is_root() {
  return ::geteuid() == 0;
}

const std::vector<std::string>& private_mount_prefix() {
  static const std::vector<std::string> prefix = []() -> std::vector<std::string> {
    const auto unshare = find_program("unshare");
    if (!unshare) return {};
    std::vector<std::string> candidate{*unshare, "-m"};
    if (!is_root()) candidate = {*unshare, "-r", "-m"};
    TempDir dir;
    std::vector<std::string> probe = candidate;
    probe.insert(probe.end(), {"/bin/sh", "-c", "mount -t tmpfs -o size=16k tmpfs ."});
    if (run_in(dir.path(), probe).exit_status != 0) return {};
    return candidate;
  }();
  return prefix;
}

std::string report(std::string_view text, std::string_view step) {
  return "\r\n" + std::string(text) + " in module PIXPAGE  at address 5049:" + std::string(step) +
         "\r\n";
}

std::string run_command(const std::vector<std::string>& argv) {
  char name[] = "/tmp/pixpage-output-XXXXXX";
  const int out = ::mkstemp(name);
  if (out < 0) return "<no temporary file>";
  ::unlink(name);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::waitpid(pid, nullptr, 0);
  std::string output;
  char buffer[4096];
  ssize_t n;
  ::lseek(out, 0, SEEK_SET);
  while ((n = ::read(out, buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(n));
  ::close(out);
  return output;
}

int run_with_unread_output(const std::filesystem::path& dir) {
  int fds[2];
  if (::pipe(fds) != 0) return -2;
  ::close(fds[0]);  // before the fork, so that no reader is left anywhere
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(PIXPAGE_BINARY, PIXPAGE_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pixpage::testing
