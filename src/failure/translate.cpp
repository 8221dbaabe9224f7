/*
 * Answers from the first row of the platform's grid that lists the code, so the order of rows
 * matters if two share one.
 */
#include "failure/translate.h"

#include "failure/translate_table.h"

namespace pixpage {
namespace {

using translation::Row;

const Row* row_of(int code) {
  for (const Row& row : translation::grid()) {
    for (int candidate : row.codes) {
      if (candidate == code) return &row;
    }
  }
  return nullptr;
}

}  // namespace

error::Number translate_file_call_error(FileCall call, int err) {
  const Row* row = row_of(err);
  // A code in no row is answered from a default-built Numbers.
  return (row ? row->numbers : translation::Numbers{}).in(call);
}

Refusal refusal_of(int err) {
  const Row* row = row_of(err);
  return row ? row->refusal : Refusal::kOther;
}

}  // namespace pixpage
