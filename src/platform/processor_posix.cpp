#include "platform/processor.h"

#if defined(__x86_64__) && defined(__GLIBC__)
#include <sys/platform/x86.h>
#endif

namespace pixpage::platform {

Processor detect_processor() {
#if defined(__x86_64__) && defined(__GLIBC__)
  // The C library's view, which also knows whether the system keeps the wide registers, and
  // which its tunables (glibc.cpu.hwcaps) may narrow.
  return {CPU_FEATURE_ACTIVE(AVX2)};
#elif defined(__x86_64__) && defined(__GNUC__)
  return {__builtin_cpu_supports("avx2") != 0};
#else
  return {};
#endif
}

}  // namespace pixpage::platform
