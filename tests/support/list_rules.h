// The list rules taken literally, step by step over one byte at a time, as a second reading for
// the tests to hold the list reader to. Written apart from the reader and kept plain: no table,
// no scan, the raw name always copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace pixpage::testing {

// What reading a whole list gives.
struct ListReading {
  std::vector<std::string> names;
  // The error number that ended the reading (62 when only spaces were left, 5 for a raw name of
  // 32,767 bytes), or 0 when the end test said that no data was left.
  std::uint16_t error = 0;
};

// Reads the list on `file` from its start as the run does: the end test before every name, the
// first one included. A file that fails a read breaks the test that handed it over (a thrown
// std::runtime_error): the errors of the file system are not what this reading is for.
ListReading read_by_the_list_rules(platform::File& file);

}  // namespace pixpage::testing
