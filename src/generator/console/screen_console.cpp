#include "generator/console/screen_console.h"

namespace pixpage {

ScreenGeometry geometry_of(const platform::TerminalSize& size) {
  return {size.columns > 0 ? size.columns : kDefaultColumns,
          size.rows > 0 ? size.rows : kDefaultRows};
}

void ScreenConsole::start() {
  if (started_) return;
  started_ = true;
  take_screen(terminal_.start());
}

void ScreenConsole::hold_screen() {
  start();
  if (const std::optional<platform::ScreenStart> now = terminal_.recheck()) take_screen(*now);
}

void ScreenConsole::take_screen(const platform::ScreenStart& screen) {
  if (!screen.cursor) {
    model_.reset();
    return;
  }
  model_.emplace(geometry_of(screen.size),
                 CursorPosition{screen.cursor->row, screen.cursor->column});
}

void ScreenConsole::write_line(std::string_view text) {
  hold_screen();
  if (model_) {
    model_->write_line(text, colour_, sink_);
  } else {
    sink_.set_colour(colour_);
    sink_.put_line(text);
  }
  // The sink knows whether the terminal shows other colours than its own.
  sink_.reset_colour();
  sink_.flush();
}

// Nothing goes out yet: the colour is sent with the next line.
void ScreenConsole::set_colour(int foreground) {
  hold_screen();
  colour_.foreground = foreground;
  if (model_) model_->use(sink_);
}

}  // namespace pixpage
