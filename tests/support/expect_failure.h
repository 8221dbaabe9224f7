// The failure an action raises, caught where the program would have ended (a raised failure
// comes back to a unit test as a thrown Failure; support/failure_as_exception.cpp).
#pragma once

#include <gtest/gtest.h>

#include "failure/failure.h"

namespace pixpage::testing {

// The failure that `action` raises; a test failure, and an empty one, when it raises none.
template <typename Action>
Failure expect_failure(Action action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace pixpage::testing
