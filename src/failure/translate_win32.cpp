/*
 * Turns a Windows error code, together with the file call that met it, into one of the program's
 * own error numbers. Conditions that override the per-call tables are tested first, in a fixed
 * order: current directory, device, seek, sharing conflict. What remains goes to a small table for
 * the call, whose fallback number covers the codes it does not name. The three page predicates
 * look at the raw code instead and choose the next step of opening the page; nothing here keeps
 * state between calls.
 */
#include <cstdint>

#include "failure/failure.h"
#include "failure/translate.h"
#include "failure/translate_table.h"

namespace pixpage {
namespace {

using translation::find;

// The system's error codes (GetLastError) that the tables name, by their documented values.
enum Code : int {
  // Several enumerators share their spelling with members of error:: and FileCall::, so the
  // qualifier decides the meaning: a bare kSeek is system code 25, not the seek call.
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kOutOfMemory = 14,
  kWriteProtect = 19,
  kBadUnit = 20,
  kNotReady = 21,
  kBadCommand = 22,
  kCrc = 23,
  kBadLength = 24,
  kSeek = 25,
  kNotDosDisk = 26,
  kSectorNotFound = 27,
  kOutOfPaper = 28,
  kWriteFault = 29,
  kReadFault = 30,
  kGenFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kHandleDiskFull = 39,
  kFileExists = 80,
  kCannotMake = 82,
  kDiskFull = 112,
  kNegativeSeek = 131,
  kFilenameTooLong = 206,
  kNoMediaInDrive = 1112,
  kIoDevice = 1117,
  kDeviceNotConnected = 1167,
  kUnrecognizedMedia = 1785,
};

bool is_sharing_conflict(int code) {
  return code == kSharingViolation || code == kLockViolation;
}

}  // namespace

// The device conditions of the old critical-error codes, and the codes of the same conditions
// that later systems report instead.
std::uint16_t translate_critical_error(FileCall, int code) {
  // The call plays no part: code 29 gives kDeviceFault even from a read. Zero means no device
  // condition, which the caller relies on to carry on.
  return find(
      {
          {{kWriteProtect}, error::kPermissionDenied},
          {{kBadUnit, kDeviceNotConnected}, error::kDeviceUnavailable},
          {{kWriteFault}, error::kDeviceFault},
          {{kNotReady, kNoMediaInDrive}, error::kDiskNotReady},
          {{kNotDosDisk, kUnrecognizedMedia}, error::kDiskMediaError},
          {{kBadCommand, kCrc, kBadLength, kSeek, kSectorNotFound, kOutOfPaper, kReadFault,
            kGenFailure, kIoDevice},
           error::kDeviceIoError},
      },
      code, 0);
}

std::uint16_t translate_file_call_error(FileCall call, int code) {
  if (call == FileCall::kCurrentDirectory) return error::kDeviceUnavailable;
  if (std::uint16_t device = translate_critical_error(call, code)) return device;
  // After the device test, so code 21 from a seek is still kDiskNotReady; before the sharing test,
  // so code 32 from a seek is a bad record number.
  if (call == FileCall::kSeek) return error::kBadRecordNumber;
  if (is_sharing_conflict(code) && call != FileCall::kFlush) return error::kPermissionDenied;

  switch (call) {
    case FileCall::kOpenList:
      // Unnamed codes count as a missing file here, so kAccessDenied needs its own row to become
      // kPathFileAccess.
      return find(
          {
              {{kFileNotFound}, error::kFileNotFound},
              {{kPathNotFound, kFilenameTooLong}, error::kPathNotFound},
              {{kAccessDenied}, error::kPathFileAccess},
              {{kNotEnoughMemory, kOutOfMemory}, error::kOutOfMemory},
          },
          code, error::kFileNotFound);
    case FileCall::kOpenPage:
      return find(
          {
              {{kPathNotFound, kFilenameTooLong}, error::kPathNotFound},
              {{kNotEnoughMemory, kOutOfMemory}, error::kOutOfMemory},
          },
          code, error::kPathFileAccess);
    case FileCall::kCreatePage:
      // A full disk, 112, is kTooManyFiles when creating the page but kDiskFull when writing it.
      return find(
          {
              {{kCannotMake, kDiskFull}, error::kTooManyFiles},
              {{kPathNotFound, kFilenameTooLong}, error::kPathNotFound},
              {{kNotEnoughMemory, kOutOfMemory}, error::kOutOfMemory},
          },
          code, error::kPathFileAccess);
    case FileCall::kWrite:
      return find(
          {
              {{kHandleDiskFull, kDiskFull}, error::kDiskFull},
              {{kNegativeSeek}, error::kBadRecordNumber},
          },
          code, error::kPathFileAccess);
    case FileCall::kFlush:
      return find({{{kHandleDiskFull, kDiskFull}, error::kDiskFull}}, code, error::kPathFileAccess);
    // Seek and current directory have already returned above; read and close have no table and
    // take the common fallback.
    case FileCall::kSeek:
    case FileCall::kRead:
    case FileCall::kClose:
    case FileCall::kCurrentDirectory:
      break;
  }
  return error::kPathFileAccess;
}

// A missing directory, code 3, does not count: only a missing file leads to creation.
bool page_open_creates(int code) {
  return code == kFileNotFound;
}

bool page_create_finds_one(int code) {
  return code == kFileExists;
}

// Every refusal of access tries the next, smaller one: a program that shares the page for
// reading only still lets this one open it for reading.
bool page_open_falls_back(int code) {
  // If the last attempt is refused too, translation still tells the two apart: 5 becomes
  // kPathFileAccess, 32 becomes kPermissionDenied.
  return code == kAccessDenied || is_sharing_conflict(code);
}

}  // namespace pixpage
