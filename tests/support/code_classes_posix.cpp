#include <cerrno>

#include "support/code_classes.h"

namespace pixpage::testing {

using namespace error;

// Allocation failures do not come as an errno except for ENOMEM at an open; the page writer turns
// a failure to build a block into 14 itself.
const std::vector<CodeClass>& code_classes() {
  static const std::vector<CodeClass> classes{
      {{ENOENT}, PageOpen::kCreates, kPlainFailure},
      {{ENOTDIR, ELOOP, ENAMETOOLONG},
       PageOpen::kFails,
       kPlainFailure.except(
           {.open_list = kPathNotFound, .open_page = kPathNotFound, .create_page = kPathNotFound})},
      {{EACCES, EPERM}, PageOpen::kFallsBack, kPlainFailure.except({.open_list = kPathFileAccess})},
      {{ETXTBSY, EAGAIN, EWOULDBLOCK, EBUSY}, PageOpen::kFails, kHeldByAnother},
      {{EISDIR, EMFILE, ENFILE, EBADF, ERANGE}, PageOpen::kFails, kPlainFailure},
      // Made meanwhile by another run.
      {{EEXIST}, PageOpen::kOpensAgain, kPlainFailure},
      {{ENOSPC, EDQUOT},
       PageOpen::kFails,
       kPlainFailure.except(
           {.create_page = kTooManyFiles, .write = kDiskFull, .flush = kDiskFull})},
      {{EMLINK}, PageOpen::kFails, kPlainFailure.except({.create_page = kTooManyFiles})},
      {{EFBIG}, PageOpen::kFails, kPlainFailure.except({.write = kDiskFull})},
      {{ESPIPE, EINVAL, EOVERFLOW},
       PageOpen::kFails,
       kPlainFailure.except({.write = kBadRecordNumber})},
      {{ENOMEM},
       PageOpen::kFails,
       kPlainFailure.except(
           {.open_list = kOutOfMemory, .open_page = kOutOfMemory, .create_page = kOutOfMemory})},
      // The medium rather than the file: write-protected (from fdatasync, EROFS says only that
      // the file cannot be flushed), no device, no medium, a medium of an unknown kind, a device
      // error (a fault of the device when writing).
      {{EROFS},
       PageOpen::kFails,
       in_every_call(kPermissionDenied).except({.flush = kPathFileAccess})},
      {{ENXIO, ENODEV}, PageOpen::kFails, in_every_call(kDeviceUnavailable)},
      {{ENOMEDIUM}, PageOpen::kFails, in_every_call(kDiskNotReady)},
      {{EMEDIUMTYPE}, PageOpen::kFails, in_every_call(kDiskMediaError)},
      {{EIO}, PageOpen::kFails, in_every_call(kDeviceIoError).except({.write = kDeviceFault})},
  };
  return classes;
}

}  // namespace pixpage::testing
