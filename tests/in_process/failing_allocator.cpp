/*
 * Replaces the global new and delete with versions over malloc and free that can refuse an
 * allocation by countdown. A FailingAllocations object sets and arms the countdown, and its
 * destructor disarms it. The state is one unsynchronised static for the whole binary, so only one
 * such object should be alive at a time.
 */
#include "in_process/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

struct State {
  bool armed = false;
  bool persistent = false;
  bool fired = false;
  long remaining = 0;
} state;

void* allocate(std::size_t size) {
  // With k = 1 the first allocation brings the count to 0 and throws. The next brings it to -1,
  // which throws only when persistent.
  if (state.armed && (--state.remaining == 0 || (state.persistent && state.remaining < 0))) {
    state.fired = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhausted memory, so at least one byte is
  // requested.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocate_nothrow(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Every plain form is replaced, deletes included, so that what one form allocates is always
// released by its own partner (the sanitizers check that).
void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace pixpage::testing {

FailingAllocations::FailingAllocations(long k, bool keep_failing) {
  state.remaining = k;
  state.persistent = keep_failing;
  state.fired = false;
  state.armed = true;
}

FailingAllocations::~FailingAllocations() {
  state.armed = false;
}

bool FailingAllocations::fired() const {
  return state.fired;
}

}  // namespace pixpage::testing
