#include "failure/report.h"

#include <gtest/gtest.h>

#include "failure/catalogue.h"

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

TEST(Report, StartupFailureShowsItsTextAlone) {
  EXPECT_EQ(format_report({error::kRequiresNewerSystem, Step::kStartup}),
            "\r\nRequires DOS 2.10 or later\r\n");
  EXPECT_EQ(format_report({error::kStartupOutOfMemory, Step::kStartup}), "\r\nOut of memory\r\n");
}

TEST(Report, CodeWithoutTextIsUnprintable) {
  for (int code : {1, 200, 255, 0x1234}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(catalogue::failure_text(static_cast<std::uint16_t>(code)), "Unprintable error");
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

TEST(Report, LowLevelStartupError) {
  EXPECT_EQ(format_low_level_startup_error(),
            "\r\nrun-time error R6002\r\n- floating point not loaded\r\n");
}

}  // namespace
}  // namespace pixpage
