#include "generator/screen_model.h"

#include <algorithm>

namespace pixpage {

TerminalAction TerminalAction::place_cursor(CursorPosition at) {
  TerminalAction action;
  action.kind = Kind::kPlaceCursor;
  action.cursor = at;
  return action;
}

TerminalAction TerminalAction::set_colour(TextColour colour) {
  TerminalAction action;
  action.kind = Kind::kSetColour;
  action.colour = colour;
  return action;
}

TerminalAction TerminalAction::put_bytes(std::string_view bytes) {
  TerminalAction action;
  action.kind = Kind::kPutBytes;
  action.bytes.assign(bytes);
  return action;
}

TerminalAction TerminalAction::scroll_text_area(int bottom_row) {
  TerminalAction action;
  action.kind = Kind::kScrollTextArea;
  action.bottom_row = bottom_row;
  return action;
}

ScreenModel::ScreenModel(ScreenGeometry geometry, CursorPosition cursor)
    : geometry_{std::max(geometry.width, 1), std::max(geometry.height, 1)} {
  const CursorPosition clamped{std::clamp(cursor.row, 1, geometry_.height),
                               std::clamp(cursor.column, 1, geometry_.width + 1)};
  // A report outside the screen says nothing reliable about where the terminal's cursor is.
  if (clamped == cursor) shown_cursor_ = cursor;
  cursor_ = clamped;
  if (cursor_.row == geometry_.height && text_bottom() >= 1) {
    cursor_.row = text_bottom();
    scroll_on_first_use_ = true;
  }
}

TerminalActions ScreenModel::write_line(std::string_view text) {
  TerminalActions out;
  first_use(out);
  // The last row is never written, so a screen without a text area shows nothing.
  if (text_bottom() < 1) return out;
  const auto columns_left = static_cast<std::size_t>(geometry_.width - cursor_.column + 1);
  if (text.size() > columns_left && cursor_.column != 1) end_line(out);
  for (char byte : text) put_byte(byte, out);
  end_line(out);
  show_cursor(out);
  return out;
}

TerminalActions ScreenModel::set_colour(int foreground) {
  TerminalActions out;
  colour_.foreground = foreground;
  first_use(out);
  show_colour(out);
  return out;
}

void ScreenModel::first_use(TerminalActions& out) {
  if (used_) return;
  used_ = true;
  if (scroll_on_first_use_) {
    show_colour(out);
    out.push_back(TerminalAction::scroll_text_area(text_bottom()));
    shown_cursor_.reset();
  }
}

void ScreenModel::end_line(TerminalActions& out) {
  cursor_.column = 1;
  if (cursor_.row < text_bottom()) {
    ++cursor_.row;
    return;
  }
  // The new blank row takes the background of the text colour.
  show_colour(out);
  out.push_back(TerminalAction::scroll_text_area(text_bottom()));
  shown_cursor_.reset();
}

void ScreenModel::put_byte(char byte, TerminalActions& out) {
  if (cursor_.column > geometry_.width) end_line(out);
  show_colour(out);
  show_cursor(out);
  if (out.empty() || out.back().kind != TerminalAction::Kind::kPutBytes) {
    out.push_back(TerminalAction::put_bytes({}));
  }
  out.back().bytes.push_back(byte);
  ++cursor_.column;
  // The terminal's cursor moves along; after the last column it holds a pending wrap, which
  // the model never lets happen: the next byte or line end places the cursor first.
  shown_cursor_ = cursor_;
}

void ScreenModel::show_colour(TerminalActions& out) {
  if (shown_colour_ == colour_) return;
  out.push_back(TerminalAction::set_colour(colour_));
  shown_colour_ = colour_;
}

void ScreenModel::show_cursor(TerminalActions& out) {
  if (shown_cursor_ == cursor_) return;
  out.push_back(TerminalAction::place_cursor(cursor_));
  shown_cursor_ = cursor_;
}

}  // namespace pixpage
