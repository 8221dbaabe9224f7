#include "generator/console/screen_model.h"

#include <algorithm>

namespace pixpage {

ScreenModel::ScreenModel(ScreenGeometry geometry, CursorPosition cursor)
    : geometry_{std::max(geometry.width, 1), std::max(geometry.height, 1)} {
  const CursorPosition clamped{std::clamp(cursor.row, 1, geometry_.height),
                               std::clamp(cursor.column, 1, geometry_.width + 1)};
  cursor_ = clamped;
  if (cursor_.row == geometry_.height && text_bottom() >= 1) {
    cursor_.row = text_bottom();
    scroll_on_first_use_ = true;
  }
}

void ScreenModel::write_line(std::string_view text, TextColour colour, platform::ScreenSink& sink) {
  use(sink);
  // The last row is never written, so a screen without a text area shows nothing.
  if (text_bottom() < 1) return;
  const auto columns_left = static_cast<std::size_t>(geometry_.width - cursor_.column + 1);
  if (text.size() > columns_left && cursor_.column != 1) end_line(sink);
  // Once for the line, and again after a scroll within it, which paints in the console's own
  // colours: whether the terminal needs it again is the sink's to know.
  sink.set_colour(colour);
  while (!text.empty()) {
    const bool scrolled = cursor_.column > geometry_.width && end_line(sink);
    show_cursor(sink);
    if (scrolled) sink.set_colour(colour);
    const std::string_view run =
        text.substr(0, static_cast<std::size_t>(geometry_.width - cursor_.column + 1));
    sink.put_bytes(run);
    text.remove_prefix(run.size());
    cursor_.column += static_cast<int>(run.size());
    // The sink's cursor moves along; after the last column it holds a pending wrap, which the
    // model never lets happen: the next byte or line end places the cursor first.
    shown_cursor_ = cursor_;
  }
  end_line(sink);
  show_cursor(sink);
}

void ScreenModel::use(platform::ScreenSink& sink) {
  if (used_) return;
  used_ = true;
  if (scroll_on_first_use_) scroll(sink);
}

bool ScreenModel::end_line(platform::ScreenSink& sink) {
  cursor_.column = 1;
  if (cursor_.row < text_bottom()) {
    ++cursor_.row;
    return false;
  }
  scroll(sink);
  return true;
}

void ScreenModel::scroll(platform::ScreenSink& sink) {
  // The blank row that comes in takes the console's own colours (the sink's rule), not the
  // background of the text.
  sink.scroll_up(text_bottom());
  shown_cursor_.reset();
}

void ScreenModel::show_cursor(platform::ScreenSink& sink) {
  if (shown_cursor_ == cursor_) return;
  sink.place_cursor(cursor_.row, cursor_.column);
  shown_cursor_ = cursor_;
}

}  // namespace pixpage
