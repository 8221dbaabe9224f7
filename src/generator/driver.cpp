/*
 * Writes one page entry per listed name, then a footer and a console message.
 */
#include "generator/driver.h"

namespace pixpage {

void Driver::run() {
  list_.open(files_);
  const std::int64_t size = list_.size();
  // Tested before the page is opened, so a 4-byte list leaves an old page untouched.
  if (size < kMinimumListSize) {
    console_.write_line(kEmptyListMessage);
  } else {
    page_.open(files_, list_.file(), size);
    while (!list_.at_end()) {
      // read_name() returns a view into the list's buffer, which a later refill may overwrite.
      const std::string_view name = names_.read(list_.read_name());
      page_.write_entry(name, names_.lead_bytes());
    }
    page_.write_footer(clock_.today());
    page_.flush();
    console_.set_colour(kYellow);
    console_.write_line(kClosingMessage);
    console_.set_colour(kLightGrey);
    page_.close();
  }
  list_.close();
}

void Driver::close_quietly() {
  page_.close_quietly();
  list_.close_quietly();
}

}  // namespace pixpage
