// Which error number a failing system call stands for. The platform layer only reports the
// system's own codes (errno, GetLastError); every decision about their meaning is made here, in
// one grid per platform (translate_posix.cpp, translate_win32.cpp).
#pragma once

#include "failure/failure.h"

namespace pixpage {

// The situation a call failed in; the same code can mean different things in each.
enum class FileCall {
  kCurrentDirectory,  // finding out the current directory before a file is opened
  kOpenList,
  kOpenPage,    // every access of the fallback chain refused, or a refusal with no fallback
  kCreatePage,  // the page file did not exist and could not be made
  kEmptyPage,   // setting the length of a page that was there to 0
  kSeek,
  kRead,
  kWrite,
  kFlush,  // handing the written page to its device before the run says it can be viewed
  kClose,
};

// The error number for `err` in `call`: the cell of the call in the row of `err` in the
// platform's grid. kNone where the grid says that the code is no failure in that call.
error::Number translate_file_call_error(FileCall call, int err);

// Ends the run with the failure that `err` stands for in `call`, at `step`. Returns only where
// the grid says that `err` is no failure in that call, which it says for nothing but finding out
// the current directory, emptying the page and closing a file.
inline void raise_file_failure(FileCall call, int err, Step step) {
  const error::Number number = translate_file_call_error(call, err);
  if (number != error::kNone) raise_failure(number, step);
}

// What a refused open or creation says of the file, where the page's open goes on after it
// (page_writer.cpp): every other code is kOther.
enum class Refusal {
  kOther,
  kMissing,        // there is no file of that name
  kExists,         // there is a file of that name
  kAccessRefused,  // the file is there, but not for the access asked
};

// The kind of refusal that `err` is, as the platform's grid names it.
Refusal refusal_of(int err);

}  // namespace pixpage
