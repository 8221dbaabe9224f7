#include "generator/console/screen_model.h"

#include <algorithm>

namespace pixpage {

ScreenModel::ScreenModel(ScreenGeometry geometry, CursorPosition cursor, TextColour colour)
    : geometry_{std::max(geometry.width, 1), std::max(geometry.height, 1)}, colour_(colour) {
  const CursorPosition clamped{std::clamp(cursor.row, 1, geometry_.height),
                               std::clamp(cursor.column, 1, geometry_.width + 1)};
  cursor_ = clamped;
  if (cursor_.row == geometry_.height && text_bottom() >= 1) {
    cursor_.row = text_bottom();
    scroll_on_first_use_ = true;
  }
}

void ScreenModel::write_line(std::string_view text, platform::ScreenSink& sink) {
  first_use(sink);
  // The last row is never written, so a screen without a text area shows nothing.
  if (text_bottom() < 1) return;
  const auto columns_left = static_cast<std::size_t>(geometry_.width - cursor_.column + 1);
  if (text.size() > columns_left && cursor_.column != 1) end_line(sink);
  // Once for the line: the sink keeps it for the text across the scrolls it paints otherwise.
  sink.set_colour(colour_.foreground, colour_.background);
  while (!text.empty()) {
    if (cursor_.column > geometry_.width) end_line(sink);
    show_cursor(sink);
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

void ScreenModel::set_colour(int foreground, platform::ScreenSink& sink) {
  colour_.foreground = foreground;
  first_use(sink);
}

void ScreenModel::first_use(platform::ScreenSink& sink) {
  if (used_) return;
  used_ = true;
  if (scroll_on_first_use_) scroll(sink);
}

void ScreenModel::end_line(platform::ScreenSink& sink) {
  cursor_.column = 1;
  if (cursor_.row < text_bottom()) {
    ++cursor_.row;
    return;
  }
  scroll(sink);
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
