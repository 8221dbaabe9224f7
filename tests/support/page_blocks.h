// The page's blocks as the page format builds them, for tests that compare what was written.
#pragma once

#include <string>
#include <string_view>

#include "generator/page_format.h"
#include "platform/clock.h"

namespace pixpage::testing {

// Empty for a block too long to be written.
inline std::string entry_block(std::string_view name) {
  static BlockBuffer buffer;
  return std::string{build_entry_block(buffer, name)};
}

inline std::string footer_block(const platform::Date& date) {
  static BlockBuffer buffer;
  return std::string{build_footer_block(buffer, date)};
}

}  // namespace pixpage::testing
