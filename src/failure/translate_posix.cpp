#include <cerrno>

#include "failure/failure.h"
#include "failure/translate.h"
#include "failure/translate_table.h"

namespace pixpage {
namespace {

using translation::find;

// Another process holds the file in a way that excludes us.
bool is_sharing_conflict(int err) {
  return err == ETXTBSY || err == EAGAIN || err == EWOULDBLOCK || err == EBUSY;
}

}  // namespace

std::uint16_t translate_critical_error(FileCall call, int err) {
  if (err == EIO) return call == FileCall::kWrite ? error::kDeviceFault : error::kDeviceIoError;
  // From fdatasync, EROFS says that the file cannot be flushed, not that the medium is
  // write-protected.
  if (err == EROFS && call == FileCall::kFlush) return 0;
  return find(
      {
          {{EROFS}, error::kPermissionDenied},  // write-protected medium
          {{ENXIO, ENODEV}, error::kDeviceUnavailable},
          {{ENOMEDIUM}, error::kDiskNotReady},
          {{EMEDIUMTYPE}, error::kDiskMediaError},
      },
      err, 0);
}

std::uint16_t translate_file_call_error(FileCall call, int err) {
  if (call == FileCall::kCurrentDirectory) return error::kDeviceUnavailable;
  if (std::uint16_t device = translate_critical_error(call, err)) return device;
  // No other process can hold a file so that it cannot be positioned or flushed.
  if (is_sharing_conflict(err) && call != FileCall::kSeek && call != FileCall::kFlush) {
    return error::kPermissionDenied;
  }

  switch (call) {
    case FileCall::kOpenList:
      return find(
          {
              {{ENOENT}, error::kFileNotFound},
              {{ENOTDIR, ELOOP, ENAMETOOLONG}, error::kPathNotFound},
              {{EACCES, EPERM}, error::kPathFileAccess},
              {{ENOMEM}, error::kOutOfMemory},
          },
          err, error::kFileNotFound);
    case FileCall::kOpenPage:
      return find(
          {
              {{ENOTDIR, ELOOP, ENAMETOOLONG}, error::kPathNotFound},
              {{ENOMEM}, error::kOutOfMemory},
          },
          err, error::kPathFileAccess);
    case FileCall::kCreatePage:
      return find(
          {
              {{ENOSPC, EDQUOT, EMLINK}, error::kTooManyFiles},
              {{ENOTDIR, ELOOP, ENAMETOOLONG}, error::kPathNotFound},
              {{ENOMEM}, error::kOutOfMemory},
          },
          err, error::kPathFileAccess);
    case FileCall::kSeek:
      return error::kBadRecordNumber;
    case FileCall::kWrite:
      return find(
          {
              {{ENOSPC, EDQUOT, EFBIG}, error::kDiskFull},
              {{ESPIPE, EINVAL, EOVERFLOW}, error::kBadRecordNumber},
          },
          err, error::kPathFileAccess);
    case FileCall::kFlush:
      // A write-back that found no room; one that the device failed is EIO above.
      return find({{{ENOSPC, EDQUOT}, error::kDiskFull}}, err, error::kPathFileAccess);
    case FileCall::kRead:
    case FileCall::kClose:
    case FileCall::kCurrentDirectory:
      break;
  }
  return error::kPathFileAccess;
}

bool page_open_creates(int err) {
  return err == ENOENT;
}

bool page_create_finds_one(int err) {
  return err == EEXIST;
}

bool page_open_falls_back(int err) {
  return err == EACCES || err == EPERM;
}

}  // namespace pixpage
