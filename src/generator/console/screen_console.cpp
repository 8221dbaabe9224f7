#include "generator/console/screen_console.h"

namespace pixpage {

ScreenGeometry geometry_of(const platform::TerminalSize& size) {
  return {size.columns > 0 ? size.columns : kDefaultColumns,
          size.rows > 0 ? size.rows : kDefaultRows};
}

void ScreenConsole::start() {
  if (started_) return;
  started_ = true;
  adopt(terminal_.start());
}

void ScreenConsole::claim() {
  start();
  if (const std::optional<platform::ScreenStart> now = terminal_.recheck()) adopt(*now);
}

void ScreenConsole::adopt(const platform::ScreenStart& screen) {
  if (model_ && model_->shows_colour()) model_left_colour_ = true;
  if (!screen.cursor) {
    model_.reset();
    return;
  }
  model_.emplace(geometry_of(screen.size),
                 CursorPosition{screen.cursor->row, screen.cursor->column}, colour_);
}

void ScreenConsole::write_line(std::string_view text) {
  claim();
  if (model_) {
    model_->write_line(text, sink_);
  } else {
    show_line_colour();
    sink_.put_line(text);
  }
  // The colour, the text and the terminal's own colours in one write: nothing another program
  // writes in between takes the line's colour, and none stays set while the run goes on.
  show_own_colours();
}

// Nothing goes out yet: the colour is sent with the next line.
void ScreenConsole::set_colour(int foreground) {
  claim();
  colour_.foreground = foreground;
  if (model_) model_->set_colour(foreground, sink_);
}

void ScreenConsole::hold() {
  terminal_.hold();
  show_own_colours();
}

void ScreenConsole::restore() {
  show_own_colours();
  terminal_.restore();
}

void ScreenConsole::show_own_colours() {
  if (model_left_colour_ || (model_ ? model_->shows_colour() : shown_colour_.has_value())) {
    sink_.reset_colour();
    shown_colour_.reset();
    model_left_colour_ = false;
    if (model_) model_->forget_shown_colour();
  }
  sink_.flush();
}

void ScreenConsole::show_line_colour() {
  if (shown_colour_ == colour_) return;
  sink_.set_colour(colour_.foreground, colour_.background);
  shown_colour_ = colour_;
}

}  // namespace pixpage
