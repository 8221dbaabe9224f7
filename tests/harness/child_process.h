// Starting other programs from the tests: finding them on PATH, starting one with its standard
// streams and current directory chosen, and waiting for it.
#pragma once

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixpage::testing {

// The program `name` on PATH, or nullopt when there is none.
std::optional<std::filesystem::path> find_program(std::string_view name);

// What a child starts with. A stream given as -1 reads or writes /dev/null.
struct ChildSetup {
  std::filesystem::path dir{};  // its current directory; empty for the test's own
  int input = -1;
  int output = -1;
  int error = -1;
  int close = -1;  // a descriptor the child must not keep, such as the parent's end of a pipe
};

// Starts `argv` (argv[0] a path) as set up, with every signal at its default action and none
// blocked, whatever the test process inherited: the tool must set what it needs itself. It leads
// a process group of its own, so that what it starts ends with it when it is killed.
pid_t start_child(const std::vector<std::string>& argv, const ChildSetup& setup = {});

// How long a run that a test starts may take. A run still going then is killed, with all that
// it started, and fails its test with what it printed. The limit keeps a run that hangs from
// holding the whole suite: it is no timing margin, and generous.
inline constexpr std::chrono::seconds kRunLimit{120};

struct RunResult {
  int exit_status = -1;    // -1 when the process did not exit normally
  int signal = 0;          // the signal that ended it, if one did
  std::string output;      // standard output and standard error together, when they were read
  bool timed_out = false;  // killed for running longer than its limit
};

// How a process ended, from the status that waitpid gave.
RunResult how_it_ended(int status);

// Fails the running test where `result` timed out, naming `argv` and showing `output`.
void fail_if_timed_out(const RunResult& result, const std::vector<std::string>& argv,
                       std::chrono::milliseconds limit);

// The modes a new pseudo-terminal starts with.
termios fresh_terminal_modes();

// Whether two sets of terminal modes are the same, as `stty -g` would tell.
bool same_modes(const termios& a, const termios& b);

// A child on a pseudo-terminal of its own; `terminal` is the test's side of it, from which
// the test reads what the child writes and types what it reads.
struct TerminalChild {
  pid_t pid = -1;
  int terminal = -1;
};

// Starts `argv` in `dir` on a new pseudo-terminal of `size` in `modes`, which becomes its
// controlling terminal and all three of its standard streams; TERM is "xterm", and its signals
// are set as by start_child.
TerminalChild start_on_terminal(const std::vector<std::string>& argv,
                                const std::filesystem::path& dir, winsize size,
                                const termios& modes);

// Everything `fd` has ready now, read without waiting for more.
std::string read_ready(int fd);

// Takes out of the terminal `fd` what its next reader would get, complete lines or not; the
// terminal is left without line editing and echo.
std::string take_terminal_input(int fd);

// Waits for the child `pid` to end and says how it ended; one still running after `limit` is
// killed with its process group (timed_out; its test fails where the caller shows what it
// printed, fail_if_timed_out).
RunResult wait_for_child(pid_t pid, std::chrono::milliseconds limit = kRunLimit);

// A process that `root` started, itself or through others, and that runs `program` now, if
// there is one.
std::optional<pid_t> descendant_running(pid_t root, const std::filesystem::path& program);

// The system call the process `pid` is blocked in and its first argument, as the kernel tells
// them ("read" of "0x0", by number); empty while it runs.
struct BlockedCall {
  std::string number;
  std::string first_argument;
};
BlockedCall blocked_call(pid_t pid);

// Whether `pid` is blocked reading standard input, as the tool waiting for a key is.
bool blocked_reading_input(pid_t pid);

// Runs `argv` with standard input from /dev/null and returns what it printed on standard
// output and standard error. It waits for the process alone, not for everything that inherits
// its output (a tmux server does), since the output goes to a file rather than a pipe. A run
// longer than kRunLimit fails the test.
std::string run_command(const std::vector<std::string>& argv);

}  // namespace pixpage::testing
