/*
 * Starts child processes for the tests, on plain descriptors or on a terminal of their own, waits
 * for them under a time limit and reads from /proc what they are doing. A child from start_child
 * or start_on_terminal is handed as a pid to wait_for_child, which reaps it and, when the limit
 * passes, kills its whole process group first. run_command joins these steps for a caller that
 * wants only the output. Failures before the fork throw, while those in the child can only show as
 * exit status 126 or 127.
 */
#include "harness/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pixpage::testing {

std::optional<std::filesystem::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

namespace {

// The argument vector for execv, made before the fork.
std::vector<char*> exec_args(const std::vector<std::string>& argv) {
  // The pointers borrow the strings of `argv`, which must outlive the result; the null entry marks
  // the end for execv.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  return args;
}

// In the child before its exec: every signal at its default action and none blocked, whatever
// the test process inherited (nohup ignores SIGHUP, a background job SIGINT and SIGQUIT). The
// tool must set what it needs itself, and the tests of how a signal ends it rely on the default.
void default_signals() {
  // The calls for SIGKILL and SIGSTOP fail, which does no harm since their action cannot change.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    ::signal(signal_number, SIG_DFL);
  }
  // A blocked signal mask survives exec, so resetting the actions alone would not be enough.
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

// A negative descriptor in `setup` means /dev/null for input and output, and for error the same
// place as output. execv does no PATH search, and a relative argv[0] is resolved after the change
// to `setup.dir`.
pid_t start_child(const std::vector<std::string>& argv, const ChildSetup& setup) {
  std::vector<char*> args = exec_args(argv);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  // In both, so that the group is there before either goes on.
  ::setpgid(pid > 0 ? pid : 0, 0);
  if (pid > 0) return pid;
  default_signals();
  const int null_fd = ::open("/dev/null", O_RDWR);
  const int input = setup.input >= 0 ? setup.input : null_fd;
  const int output = setup.output >= 0 ? setup.output : null_fd;
  const int error = setup.error >= 0 ? setup.error : output;
  if (null_fd < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
      ::dup2(error, STDERR_FILENO) < 0) {
    ::_exit(126);
  }
  if (setup.close >= 0) ::close(setup.close);
  if (!setup.dir.empty() && ::chdir(setup.dir.c_str()) != 0) ::_exit(126);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Opens a terminal pair just to read the settings the system gives a new one, then closes both
// ends.
termios fresh_terminal_modes() {
  int ours = -1;
  int theirs = -1;
  if (::openpty(&ours, &theirs, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty");
  termios modes{};
  const int got = ::tcgetattr(theirs, &modes);
  ::close(ours);
  ::close(theirs);
  if (got != 0) throw std::runtime_error("tcgetattr");
  return modes;
}

bool same_modes(const termios& a, const termios& b) {
  // Compared field by field, since the structure may hold padding; line speeds are not part of the
  // comparison.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// forkpty makes the child a session leader, so its pid is also its group's id and wait_for_child
// can kill the group here too.
TerminalChild start_on_terminal(const std::vector<std::string>& argv,
                                const std::filesystem::path& dir, winsize size,
                                const termios& modes) {
  std::vector<char*> args = exec_args(argv);
  termios child_modes = modes;
  TerminalChild child;
  child.pid = ::forkpty(&child.terminal, nullptr, &child_modes, &size);
  if (child.pid < 0) throw std::runtime_error("forkpty");
  if (child.pid > 0) return child;
  default_signals();
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  ::setenv("TERM", "xterm", 1);
  ::execv(args[0], args.data());
  ::_exit(127);
}

std::string read_ready(int fd) {
  std::string bytes;
  char buffer[4096];
  // The zero timeout makes poll report only what is there now, so this never waits for more bytes
  // to come.
  for (pollfd ready{fd, POLLIN, 0}; ::poll(&ready, 1, 0) > 0;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string take_terminal_input(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return "";
  // In canonical mode a line without its Enter cannot be read; with ICANON off, keys such as "abc"
  // come out at once. The terminal is left in this mode.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &modes);
  return read_ready(fd);
}

RunResult how_it_ended(int status) {
  RunResult result;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

namespace {

// Whether the child `pid` has ended (or is no child to wait for), without reaping it.
bool has_ended(pid_t pid) {
  // With WNOHANG, waitid also returns 0 for a child still running and leaves si_pid at 0, so the
  // structure must start zeroed. WNOWAIT keeps the status for the waitpid in wait_for_child.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;
  }
  return info.si_pid == pid;
}

// Whether `pid` ends within `limit`: waited for on a descriptor of the process where the system
// has them, else looked at every few milliseconds.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The descriptor turns readable when the process ends; on a kernel without the call this is -1
  // and the loop sleeps instead.
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool ended;
  while (!(ended = has_ended(pid))) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and end the wait early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (process >= 0) {
      pollfd gone{process, POLLIN, 0};
      ::poll(&gone, 1, static_cast<int>(left.count()));
    } else {
      ::usleep(5000);
    }
  }
  if (process >= 0) ::close(process);
  return ended;
}

}  // namespace

RunResult wait_for_child(pid_t pid, std::chrono::milliseconds limit) {
  const bool ended = ends_within(pid, limit);
  // The child is not reaped yet, so its pid cannot have passed to another process. The second kill
  // reaches it even if it has no group of its own.
  if (!ended) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  RunResult result = how_it_ended(status);
  result.timed_out = !ended;
  return result;
}

void fail_if_timed_out(const RunResult& result, const std::vector<std::string>& argv,
                       std::chrono::milliseconds limit) {
  if (!result.timed_out) return;
  std::string command;
  for (const std::string& word : argv) command += (command.empty() ? "" : " ") + word;
  ADD_FAILURE() << command << " was still running after " << limit.count()
                << " ms and was killed; it printed:\n"
                << result.output;
}

std::optional<pid_t> descendant_running(pid_t root, const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path wanted = fs::canonical(program, ec);
  // `root` and its descendants, breadth first.
  std::vector<std::string> processes{std::to_string(root)};
  // Indexed because the loop appends to the vector it walks, which would invalidate iterators. The
  // root itself is never a match, and a process that has gone gives an empty link and no children.
  for (std::size_t i = 0; i < processes.size(); ++i) {
    const fs::path proc = fs::path("/proc") / processes[i];
    if (i > 0 && fs::read_symlink(proc / "exe", ec) == wanted) {
      return static_cast<pid_t>(std::stoi(processes[i]));
    }
    std::ifstream children(proc / "task" / processes[i] / "children");
    for (std::string child; children >> child;) processes.push_back(child);
  }
  return std::nullopt;
}

BlockedCall blocked_call(pid_t pid) {
  std::ifstream syscall_file(std::filesystem::path("/proc") / std::to_string(pid) / "syscall");
  BlockedCall call;
  // For a blocked process the line starts with the call's number and its arguments in hex; for one
  // that is running it is the word "running", which leaves the argument empty.
  syscall_file >> call.number >> call.first_argument;
  return call;
}

bool blocked_reading_input(pid_t pid) {
  const BlockedCall call = blocked_call(pid);
  return call.number == std::to_string(SYS_read) && call.first_argument == "0x0";
}

std::string run_command(const std::vector<std::string>& argv) {
  char name[] = "/tmp/pixpage-output-XXXXXX";
  const int out = ::mkstemp(name);
  if (out < 0) throw std::runtime_error("mkstemp");
  ::unlink(name);
  // A file, unlike a pipe, takes any amount of output with nobody reading, so the child cannot
  // block on it. Error output lands there too, and the shared offset is why the file is rewound
  // before reading.
  RunResult result = wait_for_child(start_child(argv, {.output = out}));
  char buffer[4096];
  ssize_t n;
  ::lseek(out, 0, SEEK_SET);
  while ((n = ::read(out, buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out);
  fail_if_timed_out(result, argv, kRunLimit);
  return result.output;
}

}  // namespace pixpage::testing
