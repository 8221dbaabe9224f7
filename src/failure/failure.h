// How every operation of the run reports a failure: raise_failure hands it to the end of the run
// that the program top registered, which reports it and ends the process. Nothing is thrown, so
// a run that has no memory left still ends with its report.
#pragma once

#include <cstdint>

#include "failure/errors.h"

namespace pixpage {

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
  error::Number code;  // never kNone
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
[[noreturn]] void raise_failure(error::Number code, Step step);

}  // namespace pixpage
