#include "generator/console/redirected_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_doubles.h"

namespace pixpage {
namespace {

// The line in one write, held: a standard output that is not the console may still be a
// terminal that other runs write to.
TEST(RedirectedConsole, WritesTheTextAndCrLfWithoutColourWhileItHoldsTheTerminal) {
  for (const std::string& text : {std::string{"Inga filer funna!!!"}, std::string(300, 'x')}) {
    SCOPED_TRACE(text.size());
    std::string log;
    testing::RecordingTerminal terminal(log);
    std::vector<std::string> writes;
    const auto output = [&](std::string_view bytes) {
      writes.emplace_back(bytes);
      log += bytes;
    };
    RedirectedConsole console(terminal, output);
    console.set_colour(kYellow);
    console.write_line(text);
    console.set_colour(kLightGrey);
    EXPECT_EQ(log, "[hold]" + text + "\r\n");
    // A message line goes out in one write unless it is longer than any message of the tool.
    if (text.size() < 100) {
      EXPECT_EQ(writes.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace pixpage
