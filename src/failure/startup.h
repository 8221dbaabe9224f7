// The checks made before the program's first step.
#pragma once

#include "failure/function_ref.h"

namespace pixpage {

// Makes a closed pipe or a file-size limit come back from a write as an error rather than end
// the process, then builds the run's storage with `set_up_storage`; an allocation failure there
// raises error 7, "Out of memory", reported in the ordinary form at the start-up location.
//
// A system-version check, a floating-point start-up check and a check of the memory given to
// the process have nothing to test on Linux and are not made; their texts stay in the
// catalogue.
void run_startup_checks(FunctionRef<void()> set_up_storage);

}  // namespace pixpage
