// The system's own error codes for the conditions that the tests make a file call fail with:
// errno values on Linux, GetLastError values on Windows (by their documented numbers), so that
// a test means the same condition on both systems.
#pragma once

#include <array>

#if !defined(_WIN32)
#include <cerrno>
#endif

namespace pixpage::testing::code {

#if defined(_WIN32)
inline constexpr int kNoSuchFile = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr int kAccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr int kWrongAccess = 5;       // a read or write that the handle's access excludes
inline constexpr int kBadPosition = 131;     // ERROR_NEGATIVE_SEEK
inline constexpr int kNoMemory = 8;          // ERROR_NOT_ENOUGH_MEMORY
inline constexpr int kFileExists = 80;       // ERROR_FILE_EXISTS
inline constexpr int kDiskFull = 112;        // ERROR_DISK_FULL
inline constexpr int kTooManyOpenFiles = 4;  // ERROR_TOO_MANY_OPEN_FILES
inline constexpr std::array kWriteDiskFull{112, 39};  // and ERROR_HANDLE_DISK_FULL
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kWrongAccess = EBADF;
inline constexpr int kBadPosition = EINVAL;
inline constexpr int kNoMemory = ENOMEM;
inline constexpr int kFileExists = EEXIST;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kTooManyOpenFiles = EMFILE;
inline constexpr std::array kWriteDiskFull{ENOSPC, EDQUOT, EFBIG};
#endif

}  // namespace pixpage::testing::code
