// One table of a translation: rows of system codes and the error number they stand for.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pixpage::translation {

struct Row {
  std::initializer_list<int> codes;
  std::uint16_t number;
};

// The number of the first row that holds `code`, else `otherwise`.
inline std::uint16_t find(std::initializer_list<Row> table, int code, std::uint16_t otherwise) {
  for (const Row& row : table) {
    for (int candidate : row.codes) {
      if (candidate == code) return row.number;
    }
  }
  return otherwise;
}

}  // namespace pixpage::translation
