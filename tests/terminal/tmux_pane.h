// A shell script run in a detached tmux pane of a fixed size, with the screen and the cursor
// read back the way a user would see them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pixpage::testing {

// The tmux program on PATH, or nullopt when there is none.
std::optional<std::filesystem::path> find_tmux();

class TmuxPane {
 public:
  // Starts `script` (sh syntax) in a new pane of `width` x `height` cells, on a tmux server of
  // its own, with `dir` as the current directory. The script should end by creating the file
  // `done` in `dir` and then keep the pane open.
  TmuxPane(const std::filesystem::path& tmux, const std::filesystem::path& dir, int width,
           int height, const std::string& script);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Waits, polling, until `name` exists in the directory; false after about ten seconds.
  bool wait_for(const std::string& name) const;
  // The screen, one string per row with trailing blanks removed; with `colours`, each row
  // carries the SGR sequences of its cells.
  std::vector<std::string> screen(bool colours = false) const;
  // 1-based row and column of the pane's cursor.
  std::pair<int, int> cursor() const;
  // Copies everything the pane's program writes from now on into `file`.
  void record_output(const std::filesystem::path& file) const;

 private:
  std::string run_tmux(std::vector<std::string> args) const;

  std::filesystem::path tmux_path_;
  std::filesystem::path dir_;
  std::string socket_;
  int height_;
};

}  // namespace pixpage::testing
