#include "platform/processor.h"

// The GNU C library tells what it found the processor to offer (glibc 2.33 and later). Its
// header is written for C, whose _Bool a C++ compiler need not know.
#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#define PIXPAGE_ASKS_THE_C_LIBRARY 1
#endif

namespace pixpage::platform {

Processor detect_processor() {
#if defined(PIXPAGE_ASKS_THE_C_LIBRARY)
  // Its view also knows whether the system keeps the wide registers, and its tunables
  // (glibc.cpu.hwcaps) may narrow it, for its own string functions and for this alike.
  return {CPU_FEATURE_ACTIVE(AVX2)};
#elif defined(__x86_64__) && defined(__GNUC__)
  return {__builtin_cpu_supports("avx2") != 0};
#else
  return {};
#endif
}

}  // namespace pixpage::platform
