// The GetLastError codes by the system's own names for them.
#include <windows.h>

#include "support/code_classes.h"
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

using namespace error;

const std::vector<CodeClass>& code_classes() {
  static const std::vector<CodeClass> classes{
      {{ERROR_FILE_NOT_FOUND}, PageOpen::kCreates, kPlainFailure},
      {{ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE},
       PageOpen::kFails,
       kPlainFailure.except(
           {.open_list = kPathNotFound, .open_page = kPathNotFound, .create_page = kPathNotFound})},
      {{ERROR_ACCESS_DENIED},
       PageOpen::kFallsBack,
       kPlainFailure.except({.open_list = kPathFileAccess})},
      // Another program's hold on the file: a smaller access may still be shared.
      {{ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}, PageOpen::kFallsBack, kHeldByAnother},
      {{ERROR_TOO_MANY_OPEN_FILES, ERROR_INVALID_HANDLE, ERROR_INVALID_NAME,
        ERROR_INVALID_PARAMETER, ERROR_INVALID_FUNCTION},
       PageOpen::kFails,
       kPlainFailure},
      // Made meanwhile by another run.
      {{ERROR_FILE_EXISTS}, PageOpen::kOpensAgain, kPlainFailure},
      {{ERROR_DISK_FULL},
       PageOpen::kFails,
       kPlainFailure.except(
           {.create_page = kTooManyFiles, .write = kDiskFull, .flush = kDiskFull})},
      {{ERROR_CANNOT_MAKE}, PageOpen::kFails, kPlainFailure.except({.create_page = kTooManyFiles})},
      {{ERROR_HANDLE_DISK_FULL},
       PageOpen::kFails,
       kPlainFailure.except({.write = kDiskFull, .flush = kDiskFull})},
      {{ERROR_NEGATIVE_SEEK}, PageOpen::kFails, kPlainFailure.except({.write = kBadRecordNumber})},
      {{ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY},
       PageOpen::kFails,
       kPlainFailure.except(
           {.open_list = kOutOfMemory, .open_page = kOutOfMemory, .create_page = kOutOfMemory})},
      // The device conditions of the old critical-error codes, whatever the call, and the codes
      // of the same conditions that later systems report instead.
      {{ERROR_WRITE_PROTECT}, PageOpen::kFails, in_every_call(kPermissionDenied)},
      {{ERROR_BAD_UNIT, ERROR_DEVICE_NOT_CONNECTED},
       PageOpen::kFails,
       in_every_call(kDeviceUnavailable)},
      {{ERROR_WRITE_FAULT}, PageOpen::kFails, in_every_call(kDeviceFault)},
      {{ERROR_NOT_READY, ERROR_NO_MEDIA_IN_DRIVE}, PageOpen::kFails, in_every_call(kDiskNotReady)},
      {{ERROR_NOT_DOS_DISK, ERROR_UNRECOGNIZED_MEDIA},
       PageOpen::kFails,
       in_every_call(kDiskMediaError)},
      {{ERROR_BAD_COMMAND, ERROR_CRC, ERROR_BAD_LENGTH, ERROR_SEEK, ERROR_SECTOR_NOT_FOUND,
        ERROR_OUT_OF_PAPER, ERROR_READ_FAULT, ERROR_GEN_FAILURE, ERROR_IO_DEVICE},
       PageOpen::kFails,
       in_every_call(kDeviceIoError)},
  };
  return classes;
}

}  // namespace pixpage::testing
