// Makes the program's allocations fail on demand. The test binary's global operator new is
// replaced; it behaves as usual until a FailingAllocations object arms it.
#pragma once

namespace pixpage::testing {

class FailingAllocations {
 public:
  // The k-th allocation from now throws std::bad_alloc, and with `persistent` every one after
  // it as well.
  FailingAllocations(long k, bool persistent);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether an allocation has been refused.
  bool fired() const;
};

}  // namespace pixpage::testing
