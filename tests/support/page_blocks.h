// The page's blocks as the page format builds them, for tests that compare what was written.
#pragma once

#include <string>
#include <string_view>

#include "generator/page_format.h"
#include "platform/clock.h"

namespace pixpage::testing {

inline std::string entry_block(std::string_view name) {
  std::string block;
  build_entry_block(block, name);
  return block;
}

inline std::string footer_block(const platform::Date& date) {
  std::string block;
  build_footer_block(block, date);
  return block;
}

}  // namespace pixpage::testing
