// What the processor offers beyond what every processor of the build's architecture has, as far
// as the work on a name's bytes can use it.
#pragma once

namespace pixpage::platform {

struct Processor {
  // The 32-byte vector instructions of x86-64 (AVX2), with the system keeping their registers.
  bool wide_vectors = false;
};

// Asked once at start, as the C library sees the processor: its own string functions take the
// same answer (under valgrind, valgrind's processor).
Processor detect_processor();

}  // namespace pixpage::platform
