// The shape of a platform's translation grid, which translate_posix.cpp and translate_win32.cpp
// fill in: one row per set of system codes, with the error number that each file call gives for
// them and the kind of refusal they are.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>

#include "failure/translate.h"

namespace pixpage::translation {

using enum error::Number;

// The error number in each file call. What a code that no row names gives, which says no more
// than that the call failed; a row names only the calls where its codes say more.
struct Numbers {
  // Whatever the reason, the current directory cannot be used.
  error::Number current_directory = kDeviceUnavailable;
  // The list is not there for this run.
  error::Number open_list = kFileNotFound;
  error::Number open_page = kPathFileAccess;
  error::Number create_page = kPathFileAccess;
  error::Number empty_page = kPathFileAccess;
  // The position cannot be set.
  error::Number seek = kBadRecordNumber;
  error::Number read = kPathFileAccess;
  error::Number write = kPathFileAccess;
  error::Number flush = kPathFileAccess;
  error::Number close = kPathFileAccess;

  // The cell of `call`.
  constexpr error::Number in(FileCall call) const;
  // These numbers, but `number` in `call`.
  constexpr Numbers but(FileCall call, error::Number number) const;
};

// The cells in the order of FileCall.
inline constexpr error::Number Numbers::*kCells[] = {&Numbers::current_directory,
                                                     &Numbers::open_list,
                                                     &Numbers::open_page,
                                                     &Numbers::create_page,
                                                     &Numbers::empty_page,
                                                     &Numbers::seek,
                                                     &Numbers::read,
                                                     &Numbers::write,
                                                     &Numbers::flush,
                                                     &Numbers::close};
static_assert(std::size(kCells) == static_cast<std::size_t>(FileCall::kClose) + 1);

constexpr error::Number Numbers::in(FileCall call) const {
  return this->*kCells[static_cast<std::size_t>(call)];
}

constexpr Numbers Numbers::but(FileCall call, error::Number number) const {
  Numbers numbers = *this;
  numbers.*kCells[static_cast<std::size_t>(call)] = number;
  return numbers;
}

// The same number in every call on a file, all but finding out the current directory: a
// condition of the device rather than of the call.
constexpr Numbers in_every_call_on_a_file(error::Number number) {
  Numbers numbers;
  for (error::Number Numbers::*cell : kCells) numbers.*cell = number;
  numbers.current_directory = Numbers{}.current_directory;
  return numbers;
}

// The same number at every open, the page's emptying with it: the page is emptied as it is
// opened.
constexpr Numbers at_every_open(error::Number number) {
  return {.open_list = number, .open_page = number, .create_page = number, .empty_page = number};
}

// What the conditions that both systems name mean in each call.
// A folder of the path is missing, or the path is not one the system takes.
inline constexpr Numbers kPathMissing = at_every_open(kPathNotFound);
// Another program holds the file so that this one may not use it; nothing holds a file so that
// it cannot be positioned or flushed.
inline constexpr Numbers kHeldByAnother{.open_list = kPermissionDenied,
                                        .open_page = kPermissionDenied,
                                        .create_page = kPermissionDenied,
                                        .empty_page = kPermissionDenied,
                                        .read = kPermissionDenied,
                                        .write = kPermissionDenied,
                                        .close = kPermissionDenied};
// Memory runs out as a system code only at an open: names and blocks are built in storage of
// their own.
inline constexpr Numbers kNoMemory = at_every_open(kOutOfMemory);
// A full disk: at a creation, no room for the name.
inline constexpr Numbers kFull{
    .create_page = kTooManyFiles, .write = kDiskFull, .flush = kDiskFull};

struct Row {
  std::initializer_list<int> codes;
  Numbers numbers;
  Refusal refusal = Refusal::kOther;
};

// Whether kNone stands only where a call goes on after it: finding out the current directory,
// emptying the page and closing a file. (A cell holds an error by its name: a plain number is
// no error::Number.)
constexpr bool none_only_where_the_run_goes_on(std::span<const Row> rows) {
  for (const Row& row : rows) {
    for (int i = 0; i <= static_cast<int>(FileCall::kClose); ++i) {
      const auto call = static_cast<FileCall>(i);
      if (row.numbers.in(call) == kNone && call != FileCall::kCurrentDirectory &&
          call != FileCall::kEmptyPage && call != FileCall::kClose) {
        return false;
      }
    }
  }
  return true;
}

// The platform's grid; a code that no row names gives Numbers{} and is of no kind.
std::span<const Row> grid();

}  // namespace pixpage::translation
