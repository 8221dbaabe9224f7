/*
 * Keeps a libvterm terminal and turns its state into plain values for tests. While feed() hands
 * over bytes, libvterm calls back: replies gather in answers_, and rows scrolled off the top are
 * searched for painted blanks. The remaining methods read the current cells, converting between
 * libvterm's positions from 0 and the callers' positions from 1.
 */
#include "harness/terminal_model.h"

#include <vterm.h>

#include <utility>

namespace pixpage::testing {
namespace {

// One feed can call this several times, so it appends; `answers` is the model's answers_.
void collect_output(const char* bytes, size_t length, void* answers) {
  static_cast<std::string*>(answers)->append(bytes, length);
}

bool painted_blank(const VTermScreenCell& cell) {
  // A space that a program wrote is stored as a character, so only cells without one count.
  return cell.chars[0] == 0 && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, collect_output, &answers_);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer rather than a copy of the table.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.sb_pushline = [](int cols, const VTermScreenCell* cells, void* self) {
      return push_line(cols, cells, self);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalModel::~TerminalModel() {
  vterm_free(vt_);
}

int TerminalModel::push_line(int columns, const void* cells, void* self) {
  const auto* row = static_cast<const VTermScreenCell*>(cells);
  for (int column = 0; column < columns; ++column) {
    if (painted_blank(row[column])) {
      // Noted now, as the row's cells cannot be read from the screen later. Row 0 marks it as
      // gone.
      static_cast<TerminalModel*>(self)->painted_in_scrollback_.push_back({0, column + 1});
    }
  }
  return 1;
}

std::string TerminalModel::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // Empties answers_ as it returns them, so each reply is sent once.
  return std::exchange(answers_, {});
}

void TerminalModel::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

std::vector<std::string> TerminalModel::screen() const {
  std::vector<std::string> rows;
  for (int row = 0; row < rows_; ++row) {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, {row, column}, &cell);
      const uint32_t ch = cell.chars[0];
      // One character per cell keeps text positions equal to columns; anything beyond ASCII
      // becomes '?'.
      text.push_back(ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?');
    }
    // In a blank row nothing is found, and npos + 1 wraps to 0, which erases the whole text.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

std::pair<int, int> TerminalModel::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

int TerminalModel::foreground_index(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
  // A direct RGB colour also gives -1, since it has no palette index.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  return cell.fg.indexed.idx;
}

std::vector<TerminalModel::Painted> TerminalModel::painted_blanks() const {
  std::vector<Painted> painted = painted_in_scrollback_;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, {row, column}, &cell);
      if (painted_blank(cell)) painted.push_back({row + 1, column + 1});
    }
  }
  return painted;
}

}  // namespace pixpage::testing
