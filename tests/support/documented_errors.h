// The translation's errors as the documentation lists them, written out once for the tests:
// the man page's DIAGNOSTICS on Linux (docs/pixpage.1), the table of errors in docs/windows.md
// on Windows (documented_errors_posix.cpp, documented_errors_win32.cpp). The translation's test
// holds the tables to them; the fault tests take from them the number that a call failed with a
// code reports.
#pragma once

#include <cstdint>
#include <vector>

#include "failure/translate.h"

namespace pixpage::testing {

// One entry of the list: the error number that these codes give in these calls. An entry
// without codes gives its number for every code that no other entry names in its calls.
struct DocumentedError {
  std::uint16_t number;
  std::vector<FileCall> calls;
  std::vector<int> codes;
};

// The codes with which a failed open of the page goes on: the page is created when it is
// missing, opened when its creation finds it made meanwhile by another run, and opened with
// less access when access is refused.
struct DocumentedPageOpen {
  std::vector<int> creates;
  std::vector<int> opens_again;
  std::vector<int> falls_back;
};

// The system's own codes: errno values on Linux, GetLastError values on Windows.
const std::vector<DocumentedError>& documented_errors();
const DocumentedPageOpen& documented_page_open();
// Codes that no entry names, tried as the "any other" of their calls.
const std::vector<int>& unnamed_codes();

// Every code that an entry names, and the unnamed ones, each once.
std::vector<int> codes_to_try();

// The entries that give `code` a number in `call`: those that name it there, or where none
// does, those without codes there. A list without contradictions has exactly one.
std::vector<const DocumentedError*> entries_for(FileCall call, int code);

// The number of the first of entries_for(call, code); 0 when there is none.
std::uint16_t documented_number(FileCall call, int code);

// "when a file is opened"
inline const std::vector<FileCall> kOpens{FileCall::kOpenList, FileCall::kOpenPage,
                                          FileCall::kCreatePage};
// Where an entry names no call ("any call"): every call on a file, all but finding out the
// current directory.
inline const std::vector<FileCall> kOnFiles{
    FileCall::kOpenList, FileCall::kOpenPage, FileCall::kCreatePage, FileCall::kSeek,
    FileCall::kRead,     FileCall::kWrite,    FileCall::kFlush,      FileCall::kClose};
inline constexpr FileCall kEveryCall[] = {FileCall::kCurrentDirectory,
                                          FileCall::kOpenList,
                                          FileCall::kOpenPage,
                                          FileCall::kCreatePage,
                                          FileCall::kSeek,
                                          FileCall::kRead,
                                          FileCall::kWrite,
                                          FileCall::kFlush,
                                          FileCall::kClose};

}  // namespace pixpage::testing
