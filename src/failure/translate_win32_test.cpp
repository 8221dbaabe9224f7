// The Windows tables, checked against the system's own names for its error codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "failure/failure.h"
#include "failure/translate.h"

namespace pixpage {
namespace {

using enum FileCall;

// Expects one number for every pairing of a call and a code in the row.
struct Row {
  std::vector<FileCall> calls;
  std::vector<long> codes;  // the system names them as long constants
  std::uint16_t number;
};

// Leaves out kCurrentDirectory, which answers kDeviceUnavailable whatever the code.
const std::vector<FileCall> kAnyFileCall{kOpenList, kOpenPage, kCreatePage, kSeek,
                                         kRead,     kWrite,    kFlush,      kClose};
// Leaves out kFlush as well as kSeek. A sharing violation gives kPathFileAccess from a flush and
// kBadRecordNumber from a seek, so each has its own row below.
const std::vector<FileCall> kAnyButSeek{kOpenList, kOpenPage, kCreatePage, kRead, kWrite, kClose};

// Unlike the tables under test, row order carries no priority: every pairing is checked by itself,
// so the same call and code must not appear in two rows with different numbers. ERROR_DISK_FULL
// appears twice, but for different calls. The two call lists must stay defined above this table,
// because it copies them while it is being initialized.
const std::vector<Row> kTable{
    {{kCurrentDirectory}, {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED}, error::kDeviceUnavailable},
    {{kOpenList}, {ERROR_FILE_NOT_FOUND}, error::kFileNotFound},
    {{kOpenList, kOpenPage, kCreatePage},
     {ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE},
     error::kPathNotFound},
    {kAnyButSeek, {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}, error::kPermissionDenied},
    // At the page reached only when the smaller accesses have been refused too.
    {{kOpenList, kOpenPage, kCreatePage, kRead, kWrite, kClose},
     {ERROR_ACCESS_DENIED},
     error::kPathFileAccess},
    {{kCreatePage}, {ERROR_CANNOT_MAKE, ERROR_DISK_FULL}, error::kTooManyFiles},
    {{kCreatePage}, {ERROR_FILE_EXISTS, ERROR_TOO_MANY_OPEN_FILES}, error::kPathFileAccess},
    {{kWrite, kFlush}, {ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL}, error::kDiskFull},
    // No other program's hold on the file stops its flush.
    {{kFlush},
     {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE,
      ERROR_INVALID_FUNCTION},
     error::kPathFileAccess},
    {{kWrite}, {ERROR_NEGATIVE_SEEK}, error::kBadRecordNumber},
    {{kSeek},
     {ERROR_INVALID_PARAMETER, ERROR_NEGATIVE_SEEK, ERROR_INVALID_HANDLE, ERROR_SHARING_VIOLATION},
     error::kBadRecordNumber},
    {{kOpenList, kOpenPage, kCreatePage},
     {ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY},
     error::kOutOfMemory},
    {{kOpenList}, {ERROR_TOO_MANY_OPEN_FILES, ERROR_INVALID_NAME}, error::kFileNotFound},
    {{kRead, kWrite, kClose},
     {ERROR_INVALID_HANDLE, ERROR_FILE_NOT_FOUND, ERROR_NOT_ENOUGH_MEMORY},
     error::kPathFileAccess},
    // The device conditions, whatever the call.
    {kAnyFileCall, {ERROR_WRITE_PROTECT}, error::kPermissionDenied},
    {kAnyFileCall, {ERROR_BAD_UNIT, ERROR_DEVICE_NOT_CONNECTED}, error::kDeviceUnavailable},
    {kAnyFileCall, {ERROR_WRITE_FAULT}, error::kDeviceFault},
    {kAnyFileCall, {ERROR_NOT_READY, ERROR_NO_MEDIA_IN_DRIVE}, error::kDiskNotReady},
    {kAnyFileCall, {ERROR_NOT_DOS_DISK, ERROR_UNRECOGNIZED_MEDIA}, error::kDiskMediaError},
    {kAnyFileCall,
     {ERROR_BAD_COMMAND, ERROR_CRC, ERROR_BAD_LENGTH, ERROR_SEEK, ERROR_SECTOR_NOT_FOUND,
      ERROR_OUT_OF_PAPER, ERROR_READ_FAULT, ERROR_GEN_FAILURE, ERROR_IO_DEVICE},
     error::kDeviceIoError},
};

// The translator writes its codes as plain numbers, while these rows take theirs from windows.h,
// so a mistyped value there shows up as a mismatch here.
TEST(TranslateWindows, EveryRowOfTheTable) {
  for (const Row& row : kTable) {
    for (FileCall call : row.calls) {
      for (long code : row.codes) {
        // Names the pairing in a failure message, the call by its enumerator's integer value.
        // EXPECT_EQ does not stop the loops, so one run reports every pairing that differs.
        SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + ", code " +
                     std::to_string(code));
        // Narrowing loses nothing, since long and int are both 32 bits wide on Windows.
        EXPECT_EQ(translate_file_call_error(call, static_cast<int>(code)), row.number);
      }
    }
  }
}

// Checks the three predicates that steer opening the page, each with codes that must be accepted
// and near neighbours that must not.
TEST(TranslateWindows, PageOpenFallsBackOnEveryRefusalOfAccess) {
  for (long code : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}) {
    EXPECT_TRUE(page_open_falls_back(static_cast<int>(code))) << code;
  }
  // Write protection translates to kPermissionDenied just as a sharing violation does, yet must
  // not trigger the fallback; the predicate has to go by the raw code.
  for (long code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_WRITE_PROTECT}) {
    EXPECT_FALSE(page_open_falls_back(static_cast<int>(code))) << code;
  }
  EXPECT_TRUE(page_open_creates(ERROR_FILE_NOT_FOUND));
  // A sharing violation means that the file is there, so it must not lead to creating one.
  for (long code : {ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    EXPECT_FALSE(page_open_creates(static_cast<int>(code))) << code;
  }
  EXPECT_TRUE(page_create_finds_one(ERROR_FILE_EXISTS));
  // Only an existing file counts as found; a creation that failed for lack of room or access must
  // not.
  for (long code : {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND}) {
    EXPECT_FALSE(page_create_finds_one(static_cast<int>(code))) << code;
  }
}

}  // namespace
}  // namespace pixpage
