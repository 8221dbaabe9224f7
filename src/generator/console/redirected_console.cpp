#include "generator/console/redirected_console.h"

#include <algorithm>
#include <array>

namespace pixpage {

void RedirectedConsole::write_line(std::string_view text) {
  terminal_.hold();
  // The line goes out in one piece, built without the heap so that a run short of memory
  // still says how it ended.
  constexpr std::string_view kLineEnd = "\r\n";
  std::array<char, 256> line;
  if (text.size() + kLineEnd.size() > line.size()) {
    output_(text);
    output_(kLineEnd);
    return;
  }
  auto end = std::copy(text.begin(), text.end(), line.begin());
  end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
  output_(std::string_view(line.data(), static_cast<std::size_t>(end - line.begin())));
}

}  // namespace pixpage
