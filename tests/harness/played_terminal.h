// A pseudo-terminal that the test plays as terminal and user: what the programs on it write
// goes into a terminal model, whose cursor reports go back after a delay the test chooses (or
// never, for a test that answers itself), and the test types keys, sends signals and resizes
// the terminal while they run. It keeps its own hold on the terminal, as the shell would, so
// that its input and modes outlive the programs.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/terminal_model.h"

namespace pixpage::testing {

class PlayedTerminal {
 public:
  // A terminal of `rows` x `columns` whose answers come after 0 to `answer_delay` (each drawn
  // from a generator seeded with `seed`); nullopt for a terminal that never answers.
  PlayedTerminal(
      int rows, int columns,
      std::optional<std::chrono::milliseconds> answer_delay = std::chrono::milliseconds(0),
      unsigned seed = 1);
  ~PlayedTerminal();
  PlayedTerminal(const PlayedTerminal&) = delete;
  PlayedTerminal& operator=(const PlayedTerminal&) = delete;

  // Starts `argv` in `dir` with the terminal as its controlling terminal and all three standard
  // streams, in `modes` (by default those of a new pseudo-terminal) and with TERM=xterm. The
  // terminal tells its programs the size of its model, or `size` when given (0 x 0 for a
  // terminal that says none).
  void start(const std::vector<std::string>& argv, const std::filesystem::path& dir,
             std::optional<termios> modes = std::nullopt,
             std::optional<winsize> size = std::nullopt);
  // Plays the terminal (reads, shows, answers) until `done` holds or `bound` has passed; false
  // in that case. `done` may itself type, signal or look at what was shown. A started program
  // still running kRunLimit after its start is killed, and fails the test with what it wrote.
  bool play_until(const std::function<bool()>& done,
                  std::chrono::seconds bound = std::chrono::seconds(30));
  // Plays until nothing more has come for a while: what is on its way is read and shown.
  void settle();
  // Reads and shows what the programs have written so far, without waiting for more.
  void show_ready();
  // Plays until the started program has ended and everything it wrote has been read.
  bool play_to_end(std::chrono::seconds bound = std::chrono::seconds(60));
  // Whether the started program has ended; result() then tells how.
  bool ended();
  std::optional<RunResult> result() const { return result_; }

  void type(const std::string& keys);
  // Writes to the terminal as another program on it would.
  void write_from_inside(const std::string& bytes) const;
  // The terminal's device.
  std::filesystem::path device() const;
  // A new size for the terminal (the programs get SIGWINCH) and for its model.
  void resize(int rows, int columns);
  void signal(int signal_number) const;

  // What the programs would read next, taken out; how many bytes of it a read could have now
  // (with line editing, those of complete lines); and the terminal's modes now.
  std::string take_input();
  int input_waiting() const;
  termios modes() const;
  pid_t pid() const { return pid_; }

  TerminalModel& model() { return model_; }
  // Every byte the programs wrote, in order.
  const std::string& output() const { return output_; }

 private:
  void step(std::chrono::milliseconds wait);
  // Shows what the programs wrote, and sends the answers it calls for when they are due.
  void show(std::string_view bytes);

  TerminalModel model_;
  std::optional<std::chrono::milliseconds> answer_delay_;
  std::mt19937 random_;
  int master_ = -1;
  int held_ = -1;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::optional<RunResult> result_;
  std::string output_;
  struct Answer {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::deque<Answer> answers_;
};

}  // namespace pixpage::testing
