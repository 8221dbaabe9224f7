/*
 * Starts a shell script in a detached tmux session and reads its screen and cursor by running
 * further tmux commands. Each command is a child process whose output goes to `tmux.out` in the
 * pane's directory and is read back from there, so calls on one pane must not overlap. The socket
 * name ties all commands of one object to its own server, which the constructor starts and the
 * destructor kills. Progress of the script is seen only through the files it creates.
 */
#include "terminal/tmux_pane.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/run_binary.h"

namespace pixpage::testing {
namespace {

// The process id keeps parallel test processes apart, the counter the panes within one process:
// process 4711 gets `pixpage-term-4711-1`, then `-2`.
std::string unique_socket_name() {
  static std::atomic<int> counter{0};
  return "pixpage-term-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Runs `argv` with its output in `output_file` rather than a pipe: the tmux server that
// `new-session` starts keeps the client's output open for as long as it lives.
std::string run_to_file(std::vector<std::string> argv, const std::filesystem::path& output_file) {
  // The child leaves through _exit, so it never flushes stdio buffers copied from the test or runs
  // its exit handlers.
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    // The pointers refer to the strings in `argv`, which is this function's own copy. execv needs
    // the null at the end and does not search PATH, so the first string must be a path.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Read only after the child has ended, when its output is complete.
  return read_file(output_file);
}

}  // namespace

// The first match in PATH order wins. Empty entries are skipped, though a shell would take them as
// the current directory.
std::optional<std::filesystem::path> find_tmux() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / "tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

TmuxPane::TmuxPane(const std::filesystem::path& tmux, const std::filesystem::path& dir, int width,
                   int height, const std::string& script)
    : tmux_path_(tmux), dir_(dir), socket_(unique_socket_name()), height_(height) {
  // The script must be on disk before the session starts a shell on it.
  write_file(dir_ / "pane.sh", script);
  run_tmux({"new-session", "-d", "-c", dir_.string(), "-x", std::to_string(width), "-y",
            std::to_string(height), "sh " + (dir_ / "pane.sh").string()});
}

TmuxPane::~TmuxPane() {
  // Asked before the kill, as a dead server cannot answer. The answer's newline has to go, or the
  // comparison with the socket name below would fail.
  std::string socket_path = run_tmux({"display", "-p", "#{socket_path}"});
  socket_path.erase(socket_path.find_last_not_of('\n') + 1);
  run_tmux({"kill-server"});
  // The server does not always remove its socket when it is killed.
  if (socket_path.ends_with("/" + socket_)) {
    // The overload with an error code does not throw, which a destructor must not do; a socket
    // already gone is no error.
    std::error_code ignored;
    std::filesystem::remove(socket_path, ignored);
  }
}

// `-f /dev/null` keeps the user's tmux configuration out, so the panes behave alike everywhere.
// The returned text holds standard output and standard error together.
std::string TmuxPane::run_tmux(std::vector<std::string> args) const {
  std::vector<std::string> argv = {tmux_path_.string(), "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_to_file(argv, dir_ / "tmux.out");
}

bool TmuxPane::wait_for(const std::string& name) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(dir_ / name)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::string> TmuxPane::screen(bool colours) const {
  std::vector<std::string> args = {"capture-pane", "-p"};
  if (colours) args.push_back("-e");
  std::stringstream captured(run_tmux(args));
  std::vector<std::string> rows;
  for (std::string row; std::getline(captured, row);) {
    // With colours the row stays as captured. A row of blanks only becomes empty, since npos + 1
    // is 0.
    if (!colours) row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  // Always gives `height_` rows, so callers can index by row: 11 captured lines in a pane of 25
  // are followed by 14 empty ones.
  rows.resize(static_cast<std::size_t>(height_));
  return rows;
}

std::pair<int, int> TmuxPane::cursor() const {
  std::stringstream answer(run_tmux({"display", "-p", "#{cursor_x} #{cursor_y}"}));
  int x = -1;
  int y = -1;
  answer >> x >> y;
  // tmux counts from 0 with the column first: `0 10` becomes {11, 1}. An answer without numbers
  // leaves y at -1 and gives row 0, which no screen has.
  return {y + 1, x + 1};
}

// The copy is made by a separate `cat`, so the file may appear, and fill, a little after the
// pane's output.
void TmuxPane::record_output(const std::filesystem::path& file) const {
  run_tmux({"pipe-pane", "-o", "cat > '" + file.string() + "'"});
}

}  // namespace pixpage::testing
