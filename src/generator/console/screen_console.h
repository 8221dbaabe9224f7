// Message lines on the terminal screen: the screen model drives the terminal's screen sink,
// one flush per message line, which ends in the terminal's own colours.
// Each line and colour change is made while the run holds the terminal, on the screen as the
// terminal tells it then. The end of the run restores the terminal itself.
#pragma once

#include <optional>
#include <string_view>

#include "generator/console/console.h"
#include "generator/console/screen_model.h"
#include "platform/terminal.h"

namespace pixpage {

// Sizes a terminal may leave unsaid.
inline constexpr int kDefaultRows = 25;
inline constexpr int kDefaultColumns = 80;

ScreenGeometry geometry_of(const platform::TerminalSize& size);

class ScreenConsole final : public Console {
 public:
  // Nothing is asked of the terminal and nothing written before start().
  explicit ScreenConsole(platform::Terminal& terminal) : terminal_(terminal) {}
  ScreenConsole(const ScreenConsole&) = delete;
  ScreenConsole& operator=(const ScreenConsole&) = delete;

  // Takes the screen's geometry and cursor from the terminal. Done at the start of the run,
  // so that keys typed while the run works stay for the shell; the first message line or
  // colour change does it when nobody did.
  void start() override;

  // The line, in the text colour, and the terminal's own colours again, in one write: nothing
  // another program writes in between takes the line's colour, and none stays set while the run
  // goes on. The scroll region is never left set.
  void write_line(std::string_view text) override;
  void set_colour(int foreground) override;

 private:
  // Holds the terminal and takes the screen as it is now, when it is no longer what the model
  // was made for.
  void hold_screen();
  // A model of `screen` as the terminal told it; none while nobody knows where the cursor is.
  void take_screen(const platform::ScreenStart& screen);

  platform::Terminal& terminal_;
  platform::ScreenSink& sink_ = terminal_.sink();
  bool started_ = false;
  std::optional<ScreenModel> model_;  // when the cursor is known
  // The colour text is wanted in, with or without a model: its one owner.
  TextColour colour_ = platform::kNormalColour;
};

}  // namespace pixpage
