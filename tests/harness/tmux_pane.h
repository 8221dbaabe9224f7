// A shell script run in a detached tmux pane of a fixed size, on a tmux server of its own, with
// the screen and the cursor read back the way a user would see them and keys typed into it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pixpage::testing {

class TmuxPane {
 public:
  // Starts `script` (sh syntax) in a new pane of `width` x `height` cells with `dir` as its
  // current directory. `tmux` is the program (see find_program). The script should keep the
  // pane open when it is done (`sleep`), so that its screen can still be read.
  TmuxPane(const std::filesystem::path& tmux, const std::filesystem::path& dir, int width,
           int height, const std::string& script);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Waits, polling, until `name` exists in the directory; false after about twenty seconds.
  bool wait_for(const std::string& name) const;
  // The screen, one string per row with trailing blanks removed; with `colours`, each row
  // carries the SGR sequences of its cells.
  std::vector<std::string> screen(bool colours = false) const;
  // The rows down to the last one that is not blank.
  std::vector<std::string> rows_in_use() const;
  // Whether a row of the screen reads `row`.
  bool shows(const std::string& row) const;
  // 1-based row and column of the pane's cursor.
  std::pair<int, int> cursor() const;
  // Types `key`, in tmux's names ("x", "C-c", "Up", "Enter").
  void send(const std::string& key) const;
  // Copies everything the pane's program writes from now on into `file`.
  void record_output(const std::filesystem::path& file) const;
  // The terminal device of the pane.
  std::filesystem::path terminal() const;
  // A process that the pane's script started, itself or through others, and that runs
  // `program` now, if there is one.
  std::optional<pid_t> process_running(const std::filesystem::path& program) const;

 private:
  std::string run_tmux(std::vector<std::string> args) const;
  std::string show(const std::string& format) const;

  std::filesystem::path tmux_path_;
  std::filesystem::path dir_;
  std::string socket_;
  int height_;
};

}  // namespace pixpage::testing
