// The exit status a run ends with.
#pragma once

#include "failure/failure.h"

namespace pixpage {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitStartupFailure = 1;
inline constexpr int kExitLowLevelStartupError = 255;

// A caller can tell a failed run from a good one: the status is the error number, or 1 for a
// failure of the start-up checks.
constexpr int exit_status_for(const Failure& failure) {
  return failure.code < error::kFirstStartupCode ? failure.code : kExitStartupFailure;
}

}  // namespace pixpage
