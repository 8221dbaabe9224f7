// The plan that the floor program replays: the run's list reads and page writes, in order.
#pragma once

#include <cstdint>

namespace pixpage::bench {

// One entry per call, stored as 16-bit words in the machine's byte order (a plan is made and
// replayed on the same machine): kPlanRead stands for one 512-byte read of the list, any other
// value for one positioned write of a block of that many bytes. The last entry is the footer.
using PlanEntry = std::uint16_t;
inline constexpr PlanEntry kPlanRead = 0;

}  // namespace pixpage::bench
