// The errors that can reach the user, one row each: its number (which is also the run's exit
// status), its name and its text. The constants error::k<Name> and the catalogue's texts are made
// from these rows, so that nothing else spells an error's number or its text.
#pragma once

#include <cstdint>

// Calls ROW(number, Name, "text") for each error, in the order of their numbers.
// clang-format off
#define PIXPAGE_ERRORS(ROW)                             \
  ROW( 5, IllegalFunctionCall, "Illegal function call")  \
  ROW( 6, Overflow,            "Overflow")               \
  ROW( 7, OutOfMemory,         "Out of memory")          \
  ROW(14, OutOfStringSpace,    "Out of string space")    \
  ROW(25, DeviceFault,         "Device fault")           \
  ROW(53, FileNotFound,        "File not found")         \
  ROW(57, DeviceIoError,       "Device I/O error")       \
  ROW(61, DiskFull,            "Disk full")              \
  ROW(62, InputPastEnd,        "Input past end of file") \
  ROW(63, BadRecordNumber,     "Bad record number")      \
  ROW(67, TooManyFiles,        "Too many files")         \
  ROW(68, DeviceUnavailable,   "Device unavailable")     \
  ROW(70, PermissionDenied,    "Permission denied")      \
  ROW(71, DiskNotReady,        "Disk not ready")         \
  ROW(72, DiskMediaError,      "Disk-media error")       \
  ROW(75, PathFileAccess,      "Path/File access error") \
  ROW(76, PathNotFound,        "Path not found")
// clang-format on

namespace pixpage::error {

// An error number, from 1 to 255; kNone where the code of a call stands for no failure. A
// number reads as the integer it is, but no integer passes for one: a cell of a translation
// grid, or raise_failure, takes an error by its name.
enum Number : std::uint16_t {
  kNone = 0,
#define PIXPAGE_ERROR_CONSTANT(number, name, text) k##name = number,
  PIXPAGE_ERRORS(PIXPAGE_ERROR_CONSTANT)
#undef PIXPAGE_ERROR_CONSTANT
};

}  // namespace pixpage::error
