#include "platform/ansi_sequences.h"

#include <array>
#include <charconv>

namespace pixpage::platform {
namespace {

constexpr char kEscape = '\x1b';

// CGA orders its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiOfCga = {0, 4, 2, 6, 1, 5, 3, 7};

int ansi_colour(int cga, int normal_base, int bright_base) {
  const int index = cga & 15;
  const int base = index < 8 ? normal_base : bright_base;
  return base + kAnsiOfCga[static_cast<std::size_t>(index & 7)];
}

std::string csi() {
  return std::string{kEscape, '['};
}

// Reads a decimal number of 1 to 4 digits at `pos`, advancing it.
std::optional<int> read_number(std::string_view input, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < input.size() && pos - start < 5 && input[pos] >= '0' && input[pos] <= '9') ++pos;
  if (pos == start || pos - start > 4) return std::nullopt;
  int value = 0;
  std::from_chars(input.data() + start, input.data() + pos, value);
  return value;
}

}  // namespace

std::string select_colours(int foreground, int background) {
  return csi() + "0;" + std::to_string(ansi_colour(foreground, 30, 90)) + ';' +
         std::to_string(ansi_colour(background, 40, 100)) + 'm';
}

std::string place_cursor(int row, int column) {
  return csi() + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string scroll_rows_up(int bottom_row) {
  if (bottom_row <= 1) {
    // A one-row scroll region is ignored by some terminals, and a line feed would then scroll
    // the whole screen; erasing the row has the same effect on a one-row band.
    return place_cursor(1, 1) + csi() + "2K";
  }
  // Setting and resetting the region both home the cursor; the line feed on the region's
  // bottom row scrolls the region alone.
  const std::string bottom = std::to_string(bottom_row);
  return csi() + "1;" + bottom + 'r' + place_cursor(bottom_row, 1) + '\n' + csi() + 'r';
}

std::string_view reset_attributes() {
  return "\x1b[0m";
}

std::string_view cursor_position_query() {
  return "\x1b[6n";
}

std::optional<CursorReport> find_cursor_report(std::string_view input) {
  for (std::size_t at = input.find(kEscape); at != std::string_view::npos;
       at = input.find(kEscape, at + 1)) {
    std::size_t pos = at + 1;
    if (pos >= input.size() || input[pos] != '[') continue;
    ++pos;
    const std::optional<int> row = read_number(input, pos);
    if (!row || pos >= input.size() || input[pos] != ';') continue;
    ++pos;
    const std::optional<int> column = read_number(input, pos);
    if (!column || pos >= input.size() || input[pos] != 'R') continue;
    if (*row < 1 || *column < 1) continue;
    return CursorReport{*row, *column};
  }
  return std::nullopt;
}

}  // namespace pixpage::platform
