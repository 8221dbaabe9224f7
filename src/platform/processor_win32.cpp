#include "platform/processor.h"

namespace pixpage::platform {

Processor detect_processor() {
#if defined(__x86_64__) && defined(__GNUC__)
  // The compiler's runtime asks the processor, and the system whether it keeps the wide
  // registers.
  return {__builtin_cpu_supports("avx2") != 0};
#else
  return {};
#endif
}

}  // namespace pixpage::platform
