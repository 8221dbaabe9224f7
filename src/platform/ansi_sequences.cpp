#include "platform/ansi_sequences.h"

#include <algorithm>
#include <charconv>
#include <string_view>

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

// One control sequence, built in place: ESC [ then parameters and the final byte.
class Sequence {
 public:
  Sequence() { add(kEscape).add('['); }
  Sequence& add(char byte) {
    if (size_ < bytes_.size()) bytes_[size_++] = byte;
    return *this;
  }
  Sequence& number(int value) {
    const auto [end, error] =
        std::to_chars(bytes_.data() + size_, bytes_.data() + bytes_.size(), value);
    if (error == std::errc{}) size_ = static_cast<std::size_t>(end - bytes_.data());
    return *this;
  }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, 32> bytes_{};
  std::size_t size_ = 0;
};

// Reads a decimal number of 1 to kLongestReportNumber digits at `pos`, advancing it.
std::optional<unsigned long long> read_number(std::string_view input, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < input.size() && pos - start <= kLongestReportNumber && input[pos] >= '0' &&
         input[pos] <= '9') {
    ++pos;
  }
  if (pos == start || pos - start > kLongestReportNumber) return std::nullopt;
  unsigned long long value = 0;
  std::from_chars(input.data() + start, input.data() + pos, value);
  return value;
}

bool can_be_placed(unsigned long long value) {
  return value >= 1 && value <= static_cast<unsigned long long>(kLargestPlace);
}

}  // namespace

void AnsiScreen::place_cursor(int row, int column) {
  if (plain_) return;
  append(Sequence().number(row).add(';').number(column).add('H').view());
}

void AnsiScreen::send_colour(TextColour colour) {
  if (sent_ == colour) return;
  sent_ = colour;
  if (colour == kNormalColour) {
    // The terminal's own colours, which suit its theme, light or dark.
    append(Sequence().add('0').add('m').view());
    return;
  }
  append(Sequence()
             .add('0')
             .add(';')
             .number(ansi_colour(colour.foreground, 30, 90))
             .add(';')
             .number(ansi_colour(colour.background, 40, 100))
             .add('m')
             .view());
}

void AnsiScreen::own_colours_for_painting() {
  send_colour(kNormalColour);
}

void AnsiScreen::set_colour(TextColour colour) {
  if (!plain_) send_colour(colour);
}

void AnsiScreen::put_bytes(std::string_view bytes) {
  append(bytes);
}

void AnsiScreen::scroll_up(int bottom_row) {
  if (plain_) return;
  own_colours_for_painting();
  if (bottom_row <= 1) {
    // A one-row scroll region is ignored by some terminals, and a line feed would then scroll
    // the whole screen; erasing the row has the same effect on a one-row band.
    place_cursor(1, 1);
    append(Sequence().add('2').add('K').view());
    return;
  }
  // Setting and resetting the region both home the cursor; the line feed on the region's
  // bottom row scrolls the region alone.
  append(Sequence().add('1').add(';').number(bottom_row).add('r').view());
  place_cursor(bottom_row, 1);
  append("\n");
  append(Sequence().add('r').view());
}

void AnsiScreen::put_line(std::string_view text) {
  put_bytes(text);
  if (!plain_) own_colours_for_painting();
  append("\r\n");
}

void AnsiScreen::reset_colour() {
  // Nothing sent yet: the terminal shows the colours it had before the run.
  if (plain_ || !sent_) return;
  send_colour(kNormalColour);
}

void AnsiScreen::flush() {
  if (used_ == 0) return;
  emit({buffer_.data(), used_});
  used_ = 0;
}

void AnsiScreen::append(std::string_view bytes) {
  // A sequence shorter than the buffer never straddles two writes.
  if (bytes.size() > buffer_.size() - used_ && bytes.size() <= buffer_.size()) flush();
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) flush();
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::copy_n(bytes.data(), n, buffer_.data() + used_);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

bool takes_control_sequences(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

std::string_view cursor_position_query() {
  return "\x1b[6n";
}

std::optional<TrailingReport> cursor_report_at_end(std::string_view input) {
  const std::size_t from =
      input.size() > kLongestCursorReport ? input.size() - kLongestCursorReport : 0;
  for (std::size_t at = input.find(kEscape, from); at != std::string_view::npos;
       at = input.find(kEscape, at + 1)) {
    std::size_t pos = at + 1;
    if (pos >= input.size() || input[pos] != '[') continue;
    ++pos;
    const std::optional<unsigned long long> row = read_number(input, pos);
    if (!row || pos >= input.size() || input[pos] != ';') continue;
    ++pos;
    const std::optional<unsigned long long> column = read_number(input, pos);
    if (!column || pos + 1 != input.size() || input[pos] != 'R') continue;
    if (!can_be_placed(*row) || !can_be_placed(*column)) {
      return TrailingReport{std::nullopt, input.size() - at};
    }
    return TrailingReport{CursorReport{static_cast<int>(*row), static_cast<int>(*column)},
                          input.size() - at};
  }
  return std::nullopt;
}

}  // namespace pixpage::platform
