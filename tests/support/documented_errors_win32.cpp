// docs/windows.md, Errors: every row of its table, in its order, by the names of <windows.h>.
#include <windows.h>

#include "support/documented_errors.h"
#include "support/system_codes.h"

namespace pixpage::testing {

// The codes that the tests' own doubles fail with, written there by their documented values.
static_assert(code::kNoSuchFile == ERROR_FILE_NOT_FOUND);
static_assert(code::kAccessDenied == ERROR_ACCESS_DENIED);
static_assert(code::kWrongAccess == ERROR_ACCESS_DENIED);
static_assert(code::kBadPosition == ERROR_NEGATIVE_SEEK);
static_assert(code::kNoMemory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(code::kFileExists == ERROR_FILE_EXISTS);
static_assert(code::kDiskFull == ERROR_DISK_FULL);
static_assert(code::kTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES);
static_assert(code::kWriteDiskFull[0] == ERROR_DISK_FULL);
static_assert(code::kWriteDiskFull[1] == ERROR_HANDLE_DISK_FULL);

using enum FileCall;

const std::vector<DocumentedError>& documented_errors() {
  static const std::vector<DocumentedError> errors{
      // any code | finding out the current folder before a file is opened | 68
      {68, {kCurrentDirectory}, {}},
      // 32 sharing violation, 33 lock violation | any open, read, write or close (a flush: 75)
      // | 70
      {70,
       {kOpenList, kOpenPage, kCreatePage, kEmptyPage, kRead, kWrite, kClose},
       {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}},
      // 3 path not found, 206 name too long | opening either file | 76
      {76, kOpens, {ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE}},
      // 2 file not found | opening the list | 53; creating the page (through a symbolic link
      // into a folder that does not exist) | 76
      {53, {kOpenList}, {ERROR_FILE_NOT_FOUND}},
      {76, {kCreatePage}, {ERROR_FILE_NOT_FOUND}},
      // 5 access denied | opening the list; the page after read-only was refused too; a read,
      // write or close | 75
      {75, {kOpenList, kOpenPage, kRead, kWrite, kClose}, {ERROR_ACCESS_DENIED}},
      // 82 cannot make, 112 disk full | creating the page | 67
      {67, {kCreatePage}, {ERROR_CANNOT_MAKE, ERROR_DISK_FULL}},
      // 39, 112 disk full | a write, or the flush of the page | 61
      {61, {kWrite, kFlush}, {ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL}},
      // 131 negative seek | a write | 63
      {63, {kWrite}, {ERROR_NEGATIVE_SEEK}},
      // 19 write-protected | any call | 70
      {70, kOnFiles, {ERROR_WRITE_PROTECT}},
      // 20 unknown unit, 1167 device not connected | any call | 68
      {68, kOnFiles, {ERROR_BAD_UNIT, ERROR_DEVICE_NOT_CONNECTED}},
      // 29 write fault | any call | 25
      {25, kOnFiles, {ERROR_WRITE_FAULT}},
      // 21 not ready, 1112 no medium | any call | 71
      {71, kOnFiles, {ERROR_NOT_READY, ERROR_NO_MEDIA_IN_DRIVE}},
      // 26 unknown media type, 1785 unrecognised medium | any call | 72
      {72, kOnFiles, {ERROR_NOT_DOS_DISK, ERROR_UNRECOGNIZED_MEDIA}},
      // 22-25, 27, 28, 30, 31 (CRC, seek, sector not found, read fault, general failure, ...),
      // 1117 I/O device error | any call | 57
      {57,
       kOnFiles,
       {ERROR_BAD_COMMAND, ERROR_CRC, ERROR_BAD_LENGTH, ERROR_SEEK, ERROR_SECTOR_NOT_FOUND,
        ERROR_OUT_OF_PAPER, ERROR_READ_FAULT, ERROR_GEN_FAILURE, ERROR_IO_DEVICE}},
      // 8, 14 not enough memory | opening a file | 7
      {7, kOpens, {ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY}},
      // any other code | taking the list's size or setting a position | 63
      {63, {kSeek}, {}},
      // anything else | opening the list / any other call | 53 / 75
      {53, {kOpenList}, {}},
      {75, {kOpenPage, kCreatePage, kEmptyPage, kRead, kWrite, kFlush, kClose}, {}},
  };
  return errors;
}

const std::vector<int>& unnamed_codes() {
  static const std::vector<int> codes{ERROR_TOO_MANY_OPEN_FILES, ERROR_INVALID_HANDLE,
                                      ERROR_INVALID_NAME,        ERROR_INVALID_PARAMETER,
                                      ERROR_INVALID_FUNCTION,    ERROR_FILE_EXISTS};
  return codes;
}

// A page that another program holds, or shares for reading only, is opened with the access
// there is (docs/windows.md, Files).
const DocumentedRefusals& documented_refusals() {
  static const DocumentedRefusals refusals{
      {ERROR_FILE_NOT_FOUND},
      {ERROR_FILE_EXISTS},
      {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}};
  return refusals;
}

}  // namespace pixpage::testing
