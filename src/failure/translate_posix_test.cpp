#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "failure/failure.h"
#include "failure/translate.h"

namespace pixpage {
namespace {

using enum FileCall;

const char* call_name(FileCall call) {
  switch (call) {
    case kCurrentDirectory:
      return "current directory";
    case kOpenList:
      return "open list";
    case kOpenPage:
      return "open page";
    case kCreatePage:
      return "create page";
    case kSeek:
      return "seek";
    case kRead:
      return "read";
    case kWrite:
      return "write";
    case kFlush:
      return "flush";
    case kClose:
      return "close";
  }
  return "?";
}

struct Row {
  std::vector<FileCall> calls;
  std::vector<int> errnos;
  std::uint16_t number;
};

const std::vector<FileCall> kAnyFileCall{kOpenList, kOpenPage, kCreatePage, kSeek,
                                         kRead,     kWrite,    kFlush,      kClose};

// Which error number each errno stands for in each situation. Allocation failures do not come
// as an errno except for ENOMEM at an open; the page writer turns a failure to build a block
// into 14 itself.
const std::vector<Row> kTable{
    {{kCurrentDirectory}, {ENOENT, EACCES, ERANGE, EIO}, error::kDeviceUnavailable},
    {{kOpenList}, {ENOENT}, error::kFileNotFound},
    {{kOpenList, kOpenPage, kCreatePage}, {ENOTDIR, ELOOP, ENAMETOOLONG}, error::kPathNotFound},
    {{kOpenList}, {EACCES, EPERM}, error::kPathFileAccess},
    {{kOpenList, kOpenPage, kCreatePage, kRead, kWrite, kClose},
     {ETXTBSY, EAGAIN, EWOULDBLOCK, EBUSY},
     error::kPermissionDenied},
    // Reached only when the fallback to less access has been refused too.
    {{kOpenPage}, {EACCES, EPERM}, error::kPathFileAccess},
    {{kOpenPage}, {EISDIR}, error::kPathFileAccess},
    {{kCreatePage}, {ENOSPC, EDQUOT, EMLINK}, error::kTooManyFiles},
    {{kCreatePage}, {EMFILE, ENFILE, EEXIST, EACCES}, error::kPathFileAccess},
    {{kOpenList, kOpenPage, kCreatePage, kSeek, kRead, kWrite, kClose},
     {EROFS},
     error::kPermissionDenied},
    {kAnyFileCall, {ENXIO, ENODEV}, error::kDeviceUnavailable},
    {kAnyFileCall, {ENOMEDIUM}, error::kDiskNotReady},
    {kAnyFileCall, {EMEDIUMTYPE}, error::kDiskMediaError},
    {{kWrite}, {EIO}, error::kDeviceFault},
    {{kOpenList, kOpenPage, kCreatePage, kSeek, kRead, kFlush, kClose},
     {EIO},
     error::kDeviceIoError},
    {{kWrite}, {ENOSPC, EDQUOT, EFBIG}, error::kDiskFull},
    // A write-back that found no room, and a file that cannot be flushed (EROFS, EINVAL),
    // which says nothing of the medium; EIO is the device's, above.
    {{kFlush}, {ENOSPC, EDQUOT}, error::kDiskFull},
    {{kFlush}, {EROFS, EINVAL, EBADF, ETXTBSY, EAGAIN, EBUSY, EFBIG}, error::kPathFileAccess},
    {{kSeek, kWrite}, {ESPIPE, EINVAL, EOVERFLOW}, error::kBadRecordNumber},
    // Every refused position request of the list size is a bad record number.
    {{kSeek}, {EBADF, EACCES, ETXTBSY}, error::kBadRecordNumber},
    {{kOpenList, kOpenPage, kCreatePage}, {ENOMEM}, error::kOutOfMemory},
    {{kOpenList}, {EMFILE, ENFILE, EISDIR, EBADF, EINVAL}, error::kFileNotFound},
    {{kRead, kWrite, kClose},
     {EBADF, EISDIR, EACCES, EPERM, ENOENT, ENOMEM},
     error::kPathFileAccess},
};

TEST(Translate, EveryRowOfTheTable) {
  for (const Row& row : kTable) {
    for (FileCall call : row.calls) {
      for (int err : row.errnos) {
        SCOPED_TRACE(std::string(call_name(call)) + ", " + std::strerror(err));
        EXPECT_EQ(translate_file_call_error(call, err), row.number);
      }
    }
  }
}

TEST(Translate, PageOpenFallsBackOnlyWhenAccessIsRefused) {
  for (int err : {EACCES, EPERM}) EXPECT_TRUE(page_open_falls_back(err)) << err;
  for (int err : {EISDIR, EROFS, ETXTBSY, ENOENT, EBUSY}) {
    EXPECT_FALSE(page_open_falls_back(err)) << std::strerror(err);
  }
  EXPECT_TRUE(page_open_creates(ENOENT));
  for (int err : {ENOTDIR, EACCES, EISDIR}) EXPECT_FALSE(page_open_creates(err));
  EXPECT_TRUE(page_create_finds_one(EEXIST));
  for (int err : {ENOSPC, EACCES, ENOENT}) EXPECT_FALSE(page_create_finds_one(err));
}

}  // namespace
}  // namespace pixpage
