// What each system error code that the translation names stands for in each file call of a run,
// written once for the tests: the translation's test checks every code of every class in every
// call, and the fault tests fail each call of a run with each code.
#pragma once

#include <cstdint>
#include <vector>

#include "failure/translate.h"

namespace pixpage::testing {

// What the run does next when the page cannot be opened, or created, with a code.
enum class PageOpen {
  kFails,
  kFallsBack,   // an open refused for reading and writing tries less access
  kCreates,     // a missing page is created
  kOpensAgain,  // a creation that finds the page there after all opens it
};

// The error number in each call; whatever its code, a failure to find the current directory is
// error::kDeviceUnavailable. For a code that falls back, open_page is the number once every
// access has been refused; for one that creates, the number when a fallback finds no page.
struct CallNumbers {
  std::uint16_t open_list = 0, open_page = 0, create_page = 0, seek = 0, read = 0, write = 0,
                flush = 0, close = 0;

  // These numbers, but those that `changes` gives (the others 0 there).
  constexpr CallNumbers except(const CallNumbers& changes) const;
};

// Which field of CallNumbers each call has.
struct CallField {
  FileCall call;
  std::uint16_t CallNumbers::*number;
};
inline constexpr CallField kCallFields[] = {
    {FileCall::kOpenList, &CallNumbers::open_list},
    {FileCall::kOpenPage, &CallNumbers::open_page},
    {FileCall::kCreatePage, &CallNumbers::create_page},
    {FileCall::kSeek, &CallNumbers::seek},
    {FileCall::kRead, &CallNumbers::read},
    {FileCall::kWrite, &CallNumbers::write},
    {FileCall::kFlush, &CallNumbers::flush},
    {FileCall::kClose, &CallNumbers::close},
};

constexpr CallNumbers CallNumbers::except(const CallNumbers& changes) const {
  CallNumbers numbers = *this;
  for (const CallField& field : kCallFields) {
    if (changes.*field.number != 0) numbers.*field.number = changes.*field.number;
  }
  return numbers;
}

// A code that says no more than that the call failed: the list is not found, a position is a
// bad record number, and anything else is refused access to the path or the file.
inline constexpr CallNumbers kPlainFailure{.open_list = error::kFileNotFound,
                                           .open_page = error::kPathFileAccess,
                                           .create_page = error::kPathFileAccess,
                                           .seek = error::kBadRecordNumber,
                                           .read = error::kPathFileAccess,
                                           .write = error::kPathFileAccess,
                                           .flush = error::kPathFileAccess,
                                           .close = error::kPathFileAccess};

// Another process holds the file: nothing holds a file so that it cannot be positioned or
// flushed.
inline constexpr CallNumbers kHeldByAnother =
    kPlainFailure.except({.open_list = error::kPermissionDenied,
                          .open_page = error::kPermissionDenied,
                          .create_page = error::kPermissionDenied,
                          .read = error::kPermissionDenied,
                          .write = error::kPermissionDenied,
                          .close = error::kPermissionDenied});

// The same number in every call: a condition of the medium rather than of the file.
constexpr CallNumbers in_every_call(std::uint16_t number) {
  CallNumbers numbers{};
  for (const CallField& field : kCallFields) numbers.*field.number = number;
  return numbers;
}

// The number of `numbers` in `call`.
constexpr std::uint16_t number_in(const CallNumbers& numbers, FileCall call) {
  for (const CallField& field : kCallFields) {
    if (field.call == call) return numbers.*field.number;
  }
  return error::kDeviceUnavailable;  // the current directory
}

// Codes that mean the same in every call.
struct CodeClass {
  std::vector<int> codes;
  PageOpen page_open;
  CallNumbers numbers;
};

// The system's own codes: errno values on Linux, GetLastError values on Windows.
const std::vector<CodeClass>& code_classes();

}  // namespace pixpage::testing
