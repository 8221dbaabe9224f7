// The page's blocks written out rule by rule and byte by byte, apart from the page format's
// tables: what the unit tests and the fuzz target compare the page format with.
#pragma once

#include <string>
#include <string_view>

#include "generator/page_format.h"
#include "platform/clock.h"

namespace pixpage::testing {

// The entry block of `name`, of whatever length.
std::string plain_entry_block(std::string_view name, Drives drives = Drives::kNone);
std::string plain_footer_block(const platform::Date& date);

}  // namespace pixpage::testing
