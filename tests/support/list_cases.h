// Lists and the names they give, one table for the tests of the list reader and for those of the
// whole run: line ends, commas, quotes, blanks, empty names, NUL bytes, the end-of-file mark,
// control bytes and bytes from 0x80 up. A list of fewer than 5 bytes gives its names to the
// reader; a run leaves it with "Inga filer funna!!!".
#pragma once

#include <string>
#include <vector>

namespace pixpage::testing {

struct ListCase {
  std::string bytes;
  std::vector<std::string> names;
};

const std::vector<ListCase>& list_cases();

}  // namespace pixpage::testing
