#include "generator/screen_console.h"

#include "platform/ansi_sequences.h"

namespace pixpage {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool is_addressable(const std::optional<std::string>& type) {
  return type.has_value() && !type->empty() && *type != "dumb";
}

}  // namespace

ScreenGeometry geometry_of(const platform::TerminalSize& size) {
  return {size.columns > 0 ? size.columns : kDefaultColumns,
          size.rows > 0 ? size.rows : kDefaultRows};
}

std::string render(std::span<const TerminalAction> actions) {
  std::string out;
  for (const TerminalAction& action : actions) {
    switch (action.kind) {
      case TerminalAction::Kind::kPlaceCursor:
        out += platform::place_cursor(action.cursor.row, action.cursor.column);
        break;
      case TerminalAction::Kind::kSetColour:
        out += platform::select_colours(action.colour.foreground, action.colour.background);
        break;
      case TerminalAction::Kind::kPutBytes:
        out += action.bytes;
        break;
      case TerminalAction::Kind::kScrollTextArea:
        out += platform::scroll_rows_up(action.bottom_row);
        break;
    }
  }
  return out;
}

void ScreenConsole::start() {
  if (mode_ != Mode::kNotStarted) return;
  if (!is_addressable(terminal_.type())) {
    mode_ = Mode::kPlainLines;
    return;
  }
  const ScreenGeometry geometry = geometry_of(terminal_.size());
  const std::optional<platform::CursorReport> cursor = terminal_.query_cursor(kCursorQueryDeadline);
  if (!cursor) {
    mode_ = Mode::kColourLines;
    return;
  }
  model_.emplace(geometry, CursorPosition{cursor->row, cursor->column});
  mode_ = Mode::kScreen;
}

void ScreenConsole::write_line(std::string_view text) {
  start();
  if (mode_ == Mode::kScreen) {
    send(model_->write_line(text));
    return;
  }
  buffer_.clear();
  if (mode_ == Mode::kColourLines) send_colour(buffer_);
  buffer_.append(text);
  buffer_.append(kLineEnd);
  terminal_.write(buffer_);
}

void ScreenConsole::set_colour(int foreground) {
  start();
  colour_.foreground = foreground;
  if (mode_ == Mode::kScreen) {
    send(model_->set_colour(foreground));
  } else if (mode_ == Mode::kColourLines) {
    buffer_.clear();
    send_colour(buffer_);
    if (!buffer_.empty()) terminal_.write(buffer_);
  }
}

void ScreenConsole::restore() {
  if (!attributes_changed_) return;
  terminal_.write(platform::reset_attributes());
  attributes_changed_ = false;
  shown_colour_.reset();
  if (model_) model_->forget_shown_colour();
}

void ScreenConsole::send(const TerminalActions& actions) {
  if (actions.empty()) return;
  for (const TerminalAction& action : actions) {
    if (action.kind == TerminalAction::Kind::kSetColour) attributes_changed_ = true;
  }
  terminal_.write(render(actions));
}

void ScreenConsole::send_colour(std::string& out) {
  if (shown_colour_ == colour_) return;
  out += platform::select_colours(colour_.foreground, colour_.background);
  shown_colour_ = colour_;
  attributes_changed_ = true;
}

}  // namespace pixpage
