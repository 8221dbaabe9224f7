// Rows that the terminal paints itself keep its own background. On terminals that paint a new
// or erased row in the current background (xterm, tmux), a scroll or an erase made while the
// text's background 0 is set leaves a black bar across a light-theme screen. The test plays the
// terminal, follows the background through the SGR sequences of everything the tool sends, and
// fails on any control that brings in or erases a row while a background is set: a line feed on
// the bottom row of the scroll region, a reverse index on its top row, a scroll, an erase or an
// insert. The terminal model's cells back it up: no blank cell may show another background.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness/played_terminal.h"
#include "harness/run_binary.h"

namespace pixpage::testing {
namespace {

const std::string kPrompt = "Hit any key to return to system";

// One control or one byte of text, as the terminal takes them.
std::vector<std::string> pieces_of(const std::string& bytes) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t end = i + 1;
    if (bytes[i] == '\x1b' && end < bytes.size()) {
      if (bytes[end] == '[') {
        ++end;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      }
      end = std::min(end + 1, bytes.size());
    }
    pieces.push_back(bytes.substr(i, end - i));
    i = end;
  }
  return pieces;
}

std::vector<int> parameters_of(const std::string& sequence) {
  std::vector<int> numbers;
  std::stringstream params(sequence.substr(2, sequence.size() - 3));
  for (std::string p; std::getline(params, p, ';');)
    numbers.push_back(p.empty() ? 0 : std::stoi(p));
  if (numbers.empty()) numbers.push_back(0);
  return numbers;
}

// Replays `bytes` on a model of the terminal as it was before them and says each control that
// brought in or erased a row while a background colour was set.
std::vector<std::string> painted_in_colour(TerminalModel& model, const std::string& bytes) {
  std::vector<std::string> faults;
  bool background = false;
  int top = 1;
  int bottom = model.rows();
  for (const std::string& piece : pieces_of(bytes)) {
    const int row = model.cursor().first;
    const char final = piece.back();
    const bool csi = piece.size() > 2 && piece[1] == '[';
    bool paints = false;
    if (piece == "\n" || piece == "\v" || piece == "\f" ||
        piece ==
            "\x1b"
            "D" ||
        piece ==
            "\x1b"
            "E") {
      paints = row == bottom;
    } else if (piece ==
               "\x1b"
               "M") {
      paints = row == top;
    } else if (csi && std::string("KJXP@LMST").find(final) != std::string::npos) {
      paints = true;
    }
    if (paints && background) faults.push_back(::testing::PrintToString(piece));
    if (csi && final == 'm') {
      const std::vector<int> numbers = parameters_of(piece);
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0 || n == 49) background = false;
        if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) background = true;
        if (n == 48) {
          background = true;
          i = numbers.size();  // an indexed or direct colour: its numbers follow
        }
      }
    }
    if (csi && final == 'r') {
      const std::vector<int> numbers = parameters_of(piece);
      top = numbers[0] > 0 ? numbers[0] : 1;
      bottom = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : model.rows();
    }
    model.feed(piece);
    if (!model.painted_blanks().empty() && faults.empty()) {
      faults.push_back("a blank row in colour after " + ::testing::PrintToString(piece));
    }
  }
  return faults;
}

struct Path {
  const char* name;
  std::string list;  // giffar.txt, or no file at all for a failure
  bool fails;
};

TEST(Background, NoRowIsPaintedWhileTheTextsBackgroundIsSet) {
  const std::vector<Path> paths = {
      {"closing message", "A.GIF\r\n", false},
      {"empty-list message", "", false},
      {"failure report with its prompt", "", true},
  };
  struct Screen {
    int rows;
    int columns;
  };
  for (const Screen screen : {Screen{25, 80}, Screen{6, 40}}) {
    const int last = screen.rows;
    for (const int row : {last, last - 1, (last + 1) / 2, 1}) {
      for (const Path& path : paths) {
        SCOPED_TRACE(::testing::Message() << screen.rows << "x" << screen.columns
                                          << ", cursor on row " << row << ", " << path.name);
        TempDir dir;
        if (!path.fails) dir.write("giffar.txt", path.list);
        PlayedTerminal terminal(screen.rows, screen.columns);
        // What the screen shows before the tool, and where its cursor stands.
        const std::string before = "\x1b[1;1HTOP\x1b[" + std::to_string(last) + ";1HBOTTOM\x1b[" +
                                   std::to_string(row) + ";3H";
        terminal.start({"/bin/sh", "-c", "printf '%b' \"$0\"; exec '" PIXPAGE_BINARY "'",
                        "\\033[1;1HTOP\\033[" + std::to_string(last) + ";1HBOTTOM\\033[" +
                            std::to_string(row) + ";3H"},
                       dir.path());
        if (path.fails) {
          // The key counts once the tool waits for it, past the pause that throws early keys away.
          ASSERT_TRUE(terminal.play_until([&] {
            return terminal.output().find(kPrompt) != std::string::npos &&
                   blocked_reading_input(terminal.pid());
          }));
          terminal.type("x");
        }
        ASSERT_TRUE(terminal.play_to_end());
        EXPECT_EQ(terminal.result()->exit_status, path.fails ? 53 : 0);
        const std::string& output = terminal.output();
        ASSERT_EQ(output.compare(0, before.size(), before), 0) << "the setup did not come first";
        TerminalModel replay(screen.rows, screen.columns);
        replay.feed(before);
        const std::vector<std::string> faults =
            painted_in_colour(replay, output.substr(before.size()));
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << " in "
                                    << ::testing::PrintToString(output.substr(before.size()));
      }
    }
  }
}

}  // namespace
}  // namespace pixpage::testing
