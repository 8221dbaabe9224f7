// Message lines as plain bytes on a standard output that is not the terminal.
#pragma once

#include <functional>
#include <string_view>

#include "generator/console/console.h"

namespace pixpage {

class RedirectedConsole final : public Console {
 public:
  using Sink = std::function<void(std::string_view)>;
  // `sink` takes each line whole; what it cannot write it drops.
  explicit RedirectedConsole(Sink sink) : sink_(std::move(sink)) {}

  void write_line(std::string_view text) override;
  // A redirected output carries no colour.
  void set_colour(int) override {}

 private:
  Sink sink_;
};

}  // namespace pixpage
