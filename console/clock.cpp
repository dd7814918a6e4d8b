// The clock tick, waits on tick edges and the reference PC's pace for unpaced loops.
#include <algorithm>

#include "console/console.h"
#include "console/detail/machine.h"

namespace console {
namespace {

constexpr double kTicksPerSecond = 18.20648193359375;
constexpr double kSecondsPerTick = 0.05492549321979919;
// How far the reference PC's work may run ahead of the host before the program sleeps, and how
// far it may fall behind (after a slow host moment) and still be caught up. Every sleep costs
// the host a wake-up; 4 ms are well under a display frame, so the picture still moves on at
// every frame.
constexpr std::int64_t kAheadLimit = pc::kPitHz / 250;
constexpr std::int64_t kBehindLimit = pc::kPitHz / 50;

// Ticks since midnight: the count wraps to 0 at midnight, as the PC's does, so a run that goes
// past midnight counts the new day from 0.
std::int64_t tick_count(Machine& m) {
  return (m.midnight_offset_cycles + m.host->now_cycles()) / pc::kCyclesPerTick % pc::kTicksPerDay;
}

}  // namespace

float timer_seconds() {
  Machine& m = enter();
  return static_cast<float>(static_cast<double>(tick_count(m)) * kSecondsPerTick);
}

void wait_seconds(double seconds) {
  Machine& m = enter();
  if (!(seconds >= 0 && seconds <= 86400)) {
    error_stop(5);
  }
  const auto ticks = static_cast<std::int64_t>(pc::round_half_even(seconds * kTicksPerSecond));
  for (std::int64_t i = 0; i < ticks; ++i) {
    present(m, Presentation::now);
    const std::int64_t start = tick_count(m);
    while (tick_count(m) == start) {
      m.host->sleep_until(next_tick_edge(m), SleepEnd::deadline);
    }
  }
}

void spend_reference_time(double seconds) {
  Machine& m = enter();
  const std::int64_t now = m.host->now_cycles();
  const auto cost = static_cast<std::int64_t>(seconds * static_cast<double>(pc::kPitHz) + 0.5);
  m.reference_due_cycles = std::max(m.reference_due_cycles, now - kBehindLimit) + cost;
  if (m.reference_due_cycles - now > kAheadLimit) {
    present(m, Presentation::when_due);
    m.host->sleep_until(m.reference_due_cycles, SleepEnd::deadline);
  }
}

}  // namespace console
