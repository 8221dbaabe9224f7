#include "generator/console/redirected_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixpage {
namespace {

TEST(RedirectedConsole, WritesTheTextAndCrLfWithoutColour) {
  for (const std::string& text : {std::string{"Inga filer funna!!!"}, std::string(300, 'x')}) {
    SCOPED_TRACE(text.size());
    std::vector<std::string> writes;
    RedirectedConsole console([&](std::string_view bytes) { writes.emplace_back(bytes); });
    console.set_colour(kYellow);
    console.write_line(text);
    console.set_colour(kLightGrey);
    std::string all;
    for (const std::string& write : writes) all += write;
    EXPECT_EQ(all, text + "\r\n");
    // A message line goes out in one write unless it is longer than any message of the tool.
    if (text.size() < 100) {
      EXPECT_EQ(writes.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace pixpage
