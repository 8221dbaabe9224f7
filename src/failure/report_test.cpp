#include "failure/report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "failure/catalogue.h"
#include "support/documented_errors.h"

namespace pixpage {
namespace {

TEST(Report, RunFailureNamesTextModuleAndLocation) {
  EXPECT_EQ(format_report({error::kFileNotFound, Step::kOpenList}),
            "\r\nFile not found in module PIXPAGE  at address 5049:0010\r\n");
}

// The text of a clock that has no date the page can carry.
TEST(Report, OverflowAtTheFooter) {
  EXPECT_EQ(format_report({error::kOverflow, Step::kWriteFooter}),
            "\r\nOverflow in module PIXPAGE  at address 5049:0070\r\n");
}

// The table of errors gives each number the text the man page gives it, and no other number a
// text of its own.
TEST(Report, EveryErrorHasTheTextOfTheDocumentation) {
  std::map<int, std::string> documented;
  for (const testing::DocumentedText& entry : testing::documented_texts()) {
    documented[entry.number] = entry.text;
  }
  for (int number = 1; number < 256; ++number) {
    SCOPED_TRACE(number);
    const auto found = documented.find(number);
    EXPECT_EQ(catalogue::failure_text(static_cast<error::Number>(number)),
              found == documented.end() ? "Unprintable error" : found->second);
  }
}

TEST(Report, CodeWithoutTextIsUnprintable) {
  for (int code : {1, 200, 255, 0x1234}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(catalogue::failure_text(static_cast<error::Number>(code)), "Unprintable error");
  }
}

TEST(Report, LocationIsUpperCaseHex) {
  EXPECT_EQ(format_report({error::kDiskFull, Step::kWriteFooter}),
            "\r\nDisk full in module PIXPAGE  at address 5049:0070\r\n");
  // The program's own steps are all written with decimal digits; a value with letters shows
  // their case.
  const auto lettered = static_cast<Step>(0xBEEF);
  EXPECT_EQ(format_report({error::kDiskFull, lettered}),
            "\r\nDisk full in module PIXPAGE  at address 5049:BEEF\r\n");
}

}  // namespace
}  // namespace pixpage
