// The translation against the list of errors in the documentation, written out in
// tests/support/documented_errors_*.cpp: every code the list names, and a few it leaves to "any
// other", in every call.
#include "failure/translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "failure/translate_table.h"
#include "support/documented_errors.h"

namespace pixpage {
namespace {

using enum FileCall;
using testing::codes_to_try;

const char* call_name(FileCall call) {
  switch (call) {
    case kCurrentDirectory:
      return "current directory";
    case kOpenList:
      return "open list";
    case kOpenPage:
      return "open page";
    case kCreatePage:
      return "create page";
    case kEmptyPage:
      return "empty page";
    case kSeek:
      return "seek";
    case kRead:
      return "read";
    case kWrite:
      return "write";
    case kFlush:
      return "flush";
    case kClose:
      return "close";
  }
  return "?";
}

bool holds(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST(Translate, EveryCodeInEveryCallAsDocumented) {
  for (int code : codes_to_try()) {
    for (FileCall call : testing::kEveryCall) {
      SCOPED_TRACE(std::string(call_name(call)) + ", code " + std::to_string(code));
      // The list itself gives one number, or it could not be held to.
      const auto entries = testing::entries_for(call, code);
      ASSERT_EQ(entries.size(), 1u) << "entries of the list for this code in this call";
      EXPECT_EQ(translate_file_call_error(call, code), entries.front()->number);
    }
  }
}

// A code that the grid names and the list does not would go unchecked above.
TEST(Translate, EveryCodeOfTheGridIsTried) {
  const std::vector<int> tried = codes_to_try();
  for (const translation::Row& row : translation::grid()) {
    for (int code : row.codes) EXPECT_TRUE(holds(tried, code)) << "code " << code;
  }
}

// Only the codes that the list gives for it are of a kind of refusal after which the page's open
// goes on: missing, there after all, or refused this access.
TEST(Translate, EveryCodeIsTheKindOfRefusalTheListGives) {
  const testing::DocumentedRefusals& kinds = testing::documented_refusals();
  for (int code : codes_to_try()) {
    SCOPED_TRACE("code " + std::to_string(code));
    const Refusal documented = holds(kinds.missing, code)          ? Refusal::kMissing
                               : holds(kinds.exists, code)         ? Refusal::kExists
                               : holds(kinds.access_refused, code) ? Refusal::kAccessRefused
                                                                   : Refusal::kOther;
    EXPECT_EQ(refusal_of(code), documented);
  }
}

}  // namespace
}  // namespace pixpage
