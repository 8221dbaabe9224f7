// The control sequences of the screen as a test sees them: each write they would make, in order.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ansi_sequences.h"

namespace pixpage::testing {

class RecordingScreen final : public platform::AnsiScreen {
 public:
  std::vector<std::string> writes;

  // What the operations so far put in the buffer, flushed, as one string; taken out of writes.
  std::string sent() {
    flush();
    std::string all;
    for (const std::string& w : std::exchange(writes, {})) all += w;
    return all;
  }

 protected:
  void emit(std::string_view bytes) override { writes.emplace_back(bytes); }
};

}  // namespace pixpage::testing
