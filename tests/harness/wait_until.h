// Waiting for something another process does, polling.
#pragma once

#include <chrono>
#include <thread>

namespace pixpage::testing {

// Polls `done` until it holds; false once `bound` has passed. The bound only keeps a broken run
// from hanging the suite: it is no timing margin and should be generous.
template <typename Done>
bool wait_until(Done&& done, std::chrono::seconds bound = std::chrono::seconds(20)) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace pixpage::testing
