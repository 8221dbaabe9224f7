// The errors as the documentation lists them, written out once for the tests: their texts
// (documented_errors.cpp), and which system code gives which in each call, by the man page's
// DIAGNOSTICS on Linux (docs/pixpage.1) and the table of errors in docs/windows.md on Windows
// (documented_errors_posix.cpp, documented_errors_win32.cpp). The catalogue's and the
// translation's tests hold the table of errors and the grids to them; the fault tests take from
// them the report that a call failed with a code gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure/translate.h"

namespace pixpage::testing {

// One entry of the list: the error number that these codes give in these calls, 0 where they
// are no failure there. An entry without codes gives its number for every code that no other
// entry names in its calls.
struct DocumentedError {
  std::uint16_t number;
  std::vector<FileCall> calls;
  std::vector<int> codes;
};

// The codes of each kind of refusal with which a failed open of the page goes on: the page is
// created when it is missing, opened when its creation finds it made meanwhile by another run,
// and opened with less access when access is refused.
struct DocumentedRefusals {
  std::vector<int> missing;
  std::vector<int> exists;
  std::vector<int> access_refused;
};

// The system's own codes: errno values on Linux, GetLastError values on Windows.
const std::vector<DocumentedError>& documented_errors();
const DocumentedRefusals& documented_refusals();
// Codes that no entry names, tried as the "any other" of their calls.
const std::vector<int>& unnamed_codes();

// Every code that an entry names, and the unnamed ones, each once.
std::vector<int> codes_to_try();

// The entries that give `code` a number in `call`: those that name it there, or where none
// does, those without codes there. A list without contradictions has exactly one.
std::vector<const DocumentedError*> entries_for(FileCall call, int code);

// The number of the first of entries_for(call, code): 0 where it is no failure, or no entry gives
// one.
std::uint16_t documented_number(FileCall call, int code);

// "when a file is opened": the page's open empties a page that was there.
inline const std::vector<FileCall> kOpens{FileCall::kOpenList, FileCall::kOpenPage,
                                          FileCall::kCreatePage, FileCall::kEmptyPage};
// Where an entry names no call ("any call"): every call on a file, all but finding out the
// current directory.
inline const std::vector<FileCall> kOnFiles{
    FileCall::kOpenList,  FileCall::kOpenPage, FileCall::kCreatePage,
    FileCall::kEmptyPage, FileCall::kSeek,     FileCall::kRead,
    FileCall::kWrite,     FileCall::kFlush,    FileCall::kClose};
inline constexpr FileCall kEveryCall[] = {FileCall::kCurrentDirectory,
                                          FileCall::kOpenList,
                                          FileCall::kOpenPage,
                                          FileCall::kCreatePage,
                                          FileCall::kEmptyPage,
                                          FileCall::kSeek,
                                          FileCall::kRead,
                                          FileCall::kWrite,
                                          FileCall::kFlush,
                                          FileCall::kClose};

// The man page's list of errors (docs/pixpage.1, DIAGNOSTICS, Errors): each number with its
// text, in its order.
struct DocumentedText {
  std::uint16_t number;
  std::string text;
};
const std::vector<DocumentedText>& documented_texts();

}  // namespace pixpage::testing
