// Message lines on the terminal screen: the screen model's actions sent as control sequences,
// one write per message line, and the terminal handed back at the end of the run.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "generator/console.h"
#include "generator/screen_model.h"
#include "platform/terminal.h"

namespace pixpage {

// How long the terminal may take to say where its cursor is.
inline constexpr std::chrono::milliseconds kCursorQueryDeadline{500};

// Sizes a terminal may leave unsaid.
inline constexpr int kDefaultRows = 25;
inline constexpr int kDefaultColumns = 80;

ScreenGeometry geometry_of(const platform::TerminalSize& size);

// The bytes that carry out `actions` on an ECMA-48 terminal.
std::string render(std::span<const TerminalAction> actions);

class ScreenConsole final : public Console {
 public:
  // Nothing is asked of the terminal and nothing written until the first message line or
  // colour change.
  explicit ScreenConsole(platform::Terminal& terminal) : terminal_(terminal) {}
  ~ScreenConsole() override { restore(); }
  ScreenConsole(const ScreenConsole&) = delete;
  ScreenConsole& operator=(const ScreenConsole&) = delete;

  void write_line(std::string_view text) override;
  void set_colour(int foreground) override;

  // Hands the terminal back with its default attributes when this console changed them. The
  // scroll region is never left set, and the cursor stays where the last line end put it.
  // Safe to call more than once; a later message line sets its colour again.
  void restore();

 private:
  enum class Mode {
    kNotStarted,
    kScreen,       // the cursor is known: the screen model places every byte
    kColourLines,  // no cursor answer: plain lines, colours still set
    kPlainLines,   // TERM unset or dumb: plain lines and no control sequence at all
  };

  void start();
  void send(const TerminalActions& actions);
  void send_colour(std::string& out);

  platform::Terminal& terminal_;
  Mode mode_ = Mode::kNotStarted;
  std::optional<ScreenModel> model_;
  TextColour colour_{};                     // for the plain-line modes
  std::optional<TextColour> shown_colour_;  // for kColourLines
  bool attributes_changed_ = false;
  std::string buffer_;
};

}  // namespace pixpage
