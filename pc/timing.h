// The PC's time base. Every clock in the system counts cycles of the timer chip's input clock,
// 1193182 a second, so that one clock tick (the timer's full count) is exactly 65536 cycles and
// one unit of tone length (1/32 tick) exactly 2048.
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

inline constexpr std::int64_t kPitHz = 1193182;
inline constexpr std::int64_t kCyclesPerTick = 65536;
inline constexpr std::int64_t kCyclesPerToneUnit = 2048;
// The tick count goes back to 0 at midnight, after this many ticks (0x1800B0: the day of 86400
// seconds in whole ticks, 2 ms short).
inline constexpr std::int64_t kTicksPerDay = 0x1800B0;
// A deadline that never comes.
inline constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// The VGA refreshes the picture 70 times a second in every mode but 640x480 (modes.h), and the
// text blink counts in these refreshes.
inline constexpr std::int64_t kRefreshHz = 70;

// Converts seconds to cycles (rounded).
constexpr std::int64_t seconds_to_cycles(double seconds) {
  return static_cast<std::int64_t>(seconds * static_cast<double>(kPitHz) + 0.5);
}

}  // namespace pc
