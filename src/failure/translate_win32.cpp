// What each GetLastError code stands for in each file call of a run.
#include <iterator>

#include "failure/translate_table.h"

namespace pixpage::translation {
namespace {

// The system's error codes (GetLastError) that the grid names, by their documented names and
// values.
enum Code : int {
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorNotEnoughMemory = 8,
  kErrorOutOfMemory = 14,
  kErrorWriteProtect = 19,
  kErrorBadUnit = 20,
  kErrorNotReady = 21,
  kErrorBadCommand = 22,
  kErrorCrc = 23,
  kErrorBadLength = 24,
  kErrorSeek = 25,
  kErrorNotDosDisk = 26,
  kErrorSectorNotFound = 27,
  kErrorOutOfPaper = 28,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorHandleDiskFull = 39,
  kErrorFileExists = 80,
  kErrorCannotMake = 82,
  kErrorDiskFull = 112,
  kErrorNegativeSeek = 131,
  kErrorFilenameExcedRange = 206,
  kErrorNoMediaInDrive = 1112,
  kErrorIoDevice = 1117,
  kErrorDeviceNotConnected = 1167,
  kErrorUnrecognizedMedia = 1785,
};

using enum Refusal;

constexpr Row kGrid[] = {
    // At a creation, a folder of the path is missing: Wine's answer for a symbolic link into a
    // folder that does not exist.
    {{kErrorFileNotFound}, {.create_page = kPathNotFound}, kMissing},
    {{kErrorPathNotFound, kErrorFilenameExcedRange}, kPathMissing},
    // Every refusal of access tries the next, smaller one: a program that shares the page for
    // reading only still lets this one open it for reading.
    {{kErrorAccessDenied}, {.open_list = kPathFileAccess}, kAccessRefused},
    {{kErrorSharingViolation, kErrorLockViolation}, kHeldByAnother, kAccessRefused},
    // Made meanwhile by another run.
    {{kErrorFileExists}, {}, kExists},
    {{kErrorDiskFull}, kFull},
    {{kErrorCannotMake}, {.create_page = kTooManyFiles}},
    {{kErrorHandleDiskFull}, {.write = kDiskFull, .flush = kDiskFull}},
    {{kErrorNegativeSeek}, {.write = kBadRecordNumber}},
    {{kErrorNotEnoughMemory, kErrorOutOfMemory}, kNoMemory},
    // The device conditions of the old critical-error codes, whatever the call, and the codes
    // of the same conditions that later systems report instead.
    {{kErrorWriteProtect}, in_every_call_on_a_file(kPermissionDenied)},
    {{kErrorBadUnit, kErrorDeviceNotConnected}, in_every_call_on_a_file(kDeviceUnavailable)},
    {{kErrorWriteFault}, in_every_call_on_a_file(kDeviceFault)},
    {{kErrorNotReady, kErrorNoMediaInDrive}, in_every_call_on_a_file(kDiskNotReady)},
    {{kErrorNotDosDisk, kErrorUnrecognizedMedia}, in_every_call_on_a_file(kDiskMediaError)},
    {{kErrorBadCommand, kErrorCrc, kErrorBadLength, kErrorSeek, kErrorSectorNotFound,
      kErrorOutOfPaper, kErrorReadFault, kErrorGenFailure, kErrorIoDevice},
     in_every_call_on_a_file(kDeviceIoError)},
};
static_assert(none_only_where_the_run_goes_on(kGrid));

}  // namespace

std::span<const Row> grid() {
  return kGrid;
}

}  // namespace pixpage::translation
