// How every operation of the run reports a failure: raise_failure hands it to the end of the run
// that the program top registered, which reports it and ends the process. Nothing is thrown, so
// a run that has no memory left still ends with its report.
#pragma once

#include <cstdint>

namespace pixpage {

// Error numbers that can reach the user; their texts live in the catalogue.
namespace error {
inline constexpr std::uint16_t kIllegalFunctionCall = 5;
inline constexpr std::uint16_t kOverflow = 6;
inline constexpr std::uint16_t kOutOfMemory = 7;
inline constexpr std::uint16_t kOutOfStringSpace = 14;
inline constexpr std::uint16_t kDeviceFault = 25;
inline constexpr std::uint16_t kFileNotFound = 53;
inline constexpr std::uint16_t kDeviceIoError = 57;
inline constexpr std::uint16_t kDiskFull = 61;
inline constexpr std::uint16_t kInputPastEnd = 62;
inline constexpr std::uint16_t kBadRecordNumber = 63;
inline constexpr std::uint16_t kTooManyFiles = 67;
inline constexpr std::uint16_t kDeviceUnavailable = 68;
inline constexpr std::uint16_t kPermissionDenied = 70;
inline constexpr std::uint16_t kDiskNotReady = 71;
inline constexpr std::uint16_t kDiskMediaError = 72;
inline constexpr std::uint16_t kPathFileAccess = 75;
inline constexpr std::uint16_t kPathNotFound = 76;

// Codes from here up name failures of the start-up checks.
inline constexpr std::uint16_t kFirstStartupCode = 0x9800;
inline constexpr std::uint16_t kRequiresNewerSystem = 0x9800;
inline constexpr std::uint16_t kStartupOutOfMemory = 0x9802;
}  // namespace error

// The step of the program during which an operation failed. The value is the second half of
// the location that a report prints; the first half is kProgramGroup.
enum class Step : std::uint16_t {
  kStartup = 0x0001,
  kOpenList = 0x0010,
  kListSize = 0x0020,
  kListAtEnd = 0x0030,
  kReadName = 0x0040,
  kOpenPage = 0x0050,
  kWriteEntry = 0x0060,
  kWriteFooter = 0x0070,
  kClosePage = 0x0080,
  kCloseList = 0x0090,
};

inline constexpr std::uint16_t kProgramGroup = 0x5049;

struct Failure {
  std::uint16_t code;  // an error number (1..255) or a start-up code
  Step step;
};

// What a raised failure is handed to.
class FailureHandler {
 public:
  // Ends the run for `failure` and does not return to the caller of raise_failure.
  virtual void end_run(const Failure& failure) = 0;

 protected:
  ~FailureHandler() = default;
};

// Makes `handler` the one that raise_failure calls while this object lives; the one before it
// comes back when it goes.
class FailureHandlerScope {
 public:
  explicit FailureHandlerScope(FailureHandler& handler);
  ~FailureHandlerScope();
  FailureHandlerScope(const FailureHandlerScope&) = delete;
  FailureHandlerScope& operator=(const FailureHandlerScope&) = delete;

 private:
  FailureHandler* previous_;
};

// Abandons the operation in progress and hands the failure to the current handler; no step of
// the run follows. With no handler, or one that returns, the process is aborted: there is no
// one to report to.
[[noreturn]] void raise_failure(std::uint16_t code, Step step);

}  // namespace pixpage
