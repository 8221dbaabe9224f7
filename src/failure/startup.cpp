/*
 * Sets up write-signal handling before building storage, and turns only std::bad_alloc into a
 * failure; other exceptions pass through.
 */
#include "failure/startup.h"

#include <new>

#include "failure/failure.h"
#include "platform/process.h"

namespace pixpage {

void run_startup_checks(FunctionRef<void()> set_up_storage) {
  platform::ignore_write_signals();
  try {
    set_up_storage();
  } catch (const std::bad_alloc&) {
    raise_failure(error::kOutOfMemory, Step::kStartup);
  }
}

}  // namespace pixpage
