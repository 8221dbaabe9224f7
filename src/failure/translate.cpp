#include "failure/translate.h"

#include "failure/translate_table.h"

namespace pixpage {
namespace {

using translation::PageOpen;
using translation::Row;

const Row& row_of(int code) {
  const std::span<const Row> rows = translation::table();
  for (const Row& row : rows.first(rows.size() - 1)) {
    for (int candidate : row.codes) {
      if (candidate == code) return row;
    }
  }
  return rows.back();
}

}  // namespace

std::uint16_t translate_file_call_error(FileCall call, int err) {
  return row_of(err).numbers[static_cast<std::size_t>(call)];
}

bool page_open_creates(int err) {
  return row_of(err).page_open == PageOpen::kCreates;
}

bool page_create_finds_one(int err) {
  return row_of(err).page_open == PageOpen::kOpensAgain;
}

bool page_open_falls_back(int err) {
  return row_of(err).page_open == PageOpen::kFallsBack;
}

}  // namespace pixpage
