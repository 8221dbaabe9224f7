// A terminal emulated in the test (libvterm): the bytes that programs write go in, the screen,
// the cursor and the colours of each cell come out, and it answers the cursor query as a real
// terminal does. Its new and erased rows take the background in effect at the time (background
// colour erase), as xterm's and tmux's do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace pixpage::testing {

class TerminalModel {
 public:
  TerminalModel(int rows, int columns);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  // Takes what a program wrote; returns what the terminal sends back (its cursor reports).
  std::string feed(std::string_view bytes);
  // A new size; what fits of the screen stays.
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Each row's text, trailing blanks removed.
  std::vector<std::string> screen() const;
  // 1-based row and column of the cursor.
  std::pair<int, int> cursor() const;
  // Whether the text cell at 1-based `row`, `column` shows this foreground: the terminal's own
  // (-1) or a palette index (93 bright yellow is index 11).
  int foreground_index(int row, int column) const;

  // A cell of a row that the terminal itself painted (erased, or brought in by a scroll) in a
  // background other than its own; on the screen or scrolled off into the scrollback.
  struct Painted {
    int row;  // 1-based on the screen; 0 for a row gone into the scrollback
    int column;
  };
  // Every such cell at this moment and in the rows that went into the scrollback so far.
  std::vector<Painted> painted_blanks() const;

 private:
  static int push_line(int columns, const void* cells, void* self);

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  std::string answers_;
  std::vector<Painted> painted_in_scrollback_;
};

}  // namespace pixpage::testing
