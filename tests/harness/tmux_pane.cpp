/*
 * Each request runs the tmux program anew against a private server, which the socket name made in
 * the constructor identifies. The constructor writes the script and starts a detached session.
 * Queries go through show, which has tmux expand a format and keeps the first line of the answer,
 * while screen parses a capture of the pane. Nothing read is cached, so every answer describes the
 * pane at the moment of the call.
 */
#include "harness/tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "harness/child_process.h"
#include "harness/run_binary.h"
#include "harness/wait_until.h"

namespace pixpage::testing {
namespace {

namespace fs = std::filesystem;

std::string unique_socket_name() {
  // The process id keeps test processes running at once apart, the counter the panes within one
  // process.
  static std::atomic<int> counter{0};
  return "pixpage-term-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

std::string first_line(const std::string& text) {
  // Without a line break find gives npos, and substr then takes the whole text.
  return text.substr(0, text.find('\n'));
}

}  // namespace

TmuxPane::TmuxPane(const fs::path& tmux, const fs::path& dir, int width, int height,
                   const std::string& script)
    : tmux_path_(tmux), dir_(dir), socket_(unique_socket_name()), height_(height) {
  write_file(dir_ / "pane.sh", script);
  run_tmux({"new-session", "-d", "-c", dir_.string(), "-x", std::to_string(width), "-y",
            std::to_string(height), "sh " + (dir_ / "pane.sh").string()});
}

TmuxPane::~TmuxPane() {
  // Asked before the kill, since afterwards no server is left to answer.
  const std::string socket_path = show("#{socket_path}");
  run_tmux({"kill-server"});
  // The server does not always remove its socket when it is killed.
  if (socket_path.ends_with("/" + socket_)) {
    std::error_code ignored;
    fs::remove(socket_path, ignored);
  }
}

std::string TmuxPane::run_tmux(std::vector<std::string> args) const {
  // The empty configuration file keeps the user's own tmux settings from changing the results.
  args.insert(args.begin(), {tmux_path_.string(), "-L", socket_, "-f", "/dev/null"});
  return run_command(args);
}

std::string TmuxPane::show(const std::string& format) const {
  return first_line(run_tmux({"display", "-p", format}));
}

bool TmuxPane::wait_for(const std::string& name) const {
  return wait_until([&] { return fs::exists(dir_ / name); });
}

std::vector<std::string> TmuxPane::screen(bool colours) const {
  std::vector<std::string> args = {"capture-pane", "-p"};
  if (colours) args.push_back("-e");
  std::stringstream captured(run_tmux(args));
  std::vector<std::string> rows;
  for (std::string row; std::getline(captured, row);) {
    // In "ab  " the last non-blank is at 1, so the erase starts at 2; in a blank row npos + 1
    // wraps to 0 and the whole row goes.
    if (!colours) row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  rows.resize(static_cast<std::size_t>(height_));
  return rows;
}

std::vector<std::string> TmuxPane::rows_in_use() const {
  std::vector<std::string> rows = screen();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

bool TmuxPane::shows(const std::string& row) const {
  for (const std::string& shown : screen()) {
    if (shown == row) return true;
  }
  return false;
}

std::pair<int, int> TmuxPane::cursor() const {
  std::stringstream answer(show("#{cursor_x} #{cursor_y}"));
  // An empty answer leaves both at -1 and gives {0, 0}, which is no 1-based position.
  int x = -1;
  int y = -1;
  answer >> x >> y;
  // tmux answers column first and counts from 0, so "4 2" becomes row 3, column 5.
  return {y + 1, x + 1};
}

void TmuxPane::send(const std::string& key) const {
  run_tmux({"send-keys", key});
}

void TmuxPane::record_output(const fs::path& file) const {
  run_tmux({"pipe-pane", "-o", "cat > '" + file.string() + "'"});
}

fs::path TmuxPane::terminal() const {
  return show("#{pane_tty}");
}

std::optional<pid_t> TmuxPane::process_running(const fs::path& program) const {
  return descendant_running(static_cast<pid_t>(std::stoi(show("#{pane_pid}"))), program);
}

}  // namespace pixpage::testing
