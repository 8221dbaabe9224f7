/*
 * Message lines go through the screen model when the terminal reported its cursor, and otherwise
 * out as plain lines with the colour set in front. Both output calls run start() first, which asks
 * the terminal once, and flush at their end. restore() resets the attributes only if a colour is
 * shown, but hands the terminal back each time.
 */
#include "generator/screen_console.h"

namespace pixpage {

ScreenGeometry geometry_of(const platform::TerminalSize& size) {
  // Each side falls back on its own: 40 columns and 0 rows give 40 by 25.
  return {size.columns > 0 ? size.columns : kDefaultColumns,
          size.rows > 0 ? size.rows : kDefaultRows};
}

void ScreenConsole::start() {
  if (started_) return;
  started_ = true;
  const platform::ScreenStart screen = terminal_.start();
  if (screen.cursor) {
    model_.emplace(geometry_of(screen.size),
                   CursorPosition{screen.cursor->row, screen.cursor->column});
  }
}

void ScreenConsole::write_line(std::string_view text) {
  start();
  if (model_) {
    model_->write_line(text, sink_);
  } else {
    show_line_colour();
    sink_.put_line(text);
  }
  sink_.flush();
}

void ScreenConsole::set_colour(int foreground) {
  start();
  colour_.foreground = foreground;
  if (model_) {
    model_->set_colour(foreground, sink_);
  } else {
    show_line_colour();
  }
  sink_.flush();
}

void ScreenConsole::restore() {
  if (model_ ? model_->shows_colour() : shown_colour_.has_value()) {
    sink_.reset_colour();
    sink_.flush();
    // Forgetting the shown colour makes the next line set it again.
    shown_colour_.reset();
    if (model_) model_->forget_shown_colour();
  }
  terminal_.hand_back();
}

void ScreenConsole::show_line_colour() {
  if (shown_colour_ == colour_) return;
  sink_.set_colour(colour_.foreground, colour_.background);
  shown_colour_ = colour_;
}

}  // namespace pixpage
