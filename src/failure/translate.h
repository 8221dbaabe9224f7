// Which error number a failing system call stands for. The platform layer only reports the
// system's own codes (errno, GetLastError); every decision about their meaning is made here, in
// one table per platform (translate_posix.cpp, translate_win32.cpp).
#pragma once

#include <cstdint>

#include "failure/failure.h"

namespace pixpage {

// The situation a call failed in; the same code can mean different things in each. The order is
// that of the columns of the translation's table.
enum class FileCall {
  kCurrentDirectory,  // finding out the current directory before a file is opened
  kOpenList,
  kOpenPage,    // every access of the fallback chain refused, or a refusal with no fallback
  kCreatePage,  // the page file did not exist and could not be made
  kSeek,
  kRead,
  kWrite,
  kFlush,  // handing the written page to its device before the run says it can be viewed
  kClose,
};

// The error number for `err` in `call`: the cell of the call in the row of `err` in the
// platform's table, the last row holding every code that the others do not name.
std::uint16_t translate_file_call_error(FileCall call, int err);

// Raises the failure that `err` stands for in `call`, at `step`.
[[noreturn]] inline void raise_file_failure(FileCall call, int err, Step step) {
  raise_failure(translate_file_call_error(call, err), step);
}

// Whether a failure to open the page means that it does not exist yet and is to be created.
bool page_open_creates(int err);

// Whether a failure to create the page means that it exists after all, made meanwhile by
// another run, and is to be opened.
bool page_create_finds_one(int err);

// Whether a refusal to open the page for reading and writing should be retried with less
// access.
bool page_open_falls_back(int err);

}  // namespace pixpage
