// The host's clock in PIT cycles: nanoseconds of a monotonic clock since the program started,
// converted without overflow for any run shorter than centuries.
#pragma once

#include <cstdint>

#include "pc/timing.h"

namespace console {

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Cycles that have fully passed after ns nanoseconds (rounded down).
constexpr std::int64_t cycles_from_nanos(std::int64_t ns) {
  return ns / kNanosPerSecond * kPitHz + ns % kNanosPerSecond * kPitHz / kNanosPerSecond;
}

// The first nanosecond at which the given cycle count has passed (rounded up), so that a sleep
// until then never wakes a moment too early.
constexpr std::int64_t nanos_from_cycles(std::int64_t cycles) {
  const std::int64_t remainder = cycles % kPitHz * kNanosPerSecond;
  return cycles / kPitHz * kNanosPerSecond + (remainder + kPitHz - 1) / kPitHz;
}

// Display refreshes at the VGA's 70 Hz since start.
constexpr std::uint64_t refreshes_from_nanos(std::int64_t ns) {
  return static_cast<std::uint64_t>(ns / kNanosPerSecond * kRefreshHz +
                                    ns % kNanosPerSecond * kRefreshHz / kNanosPerSecond);
}

}  // namespace console
