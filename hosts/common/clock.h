// The host's clock in PIT cycles: nanoseconds of a monotonic clock since the program started,
// converted without overflow for any run shorter than centuries; display refreshes and blinking.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "pc/display.h"
#include "pc/timing.h"

namespace host {

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Cycles that have fully passed after ns nanoseconds (rounded down).
constexpr std::int64_t cycles_from_nanos(std::int64_t ns) {
  return ns / kNanosPerSecond * pc::kPitHz + ns % kNanosPerSecond * pc::kPitHz / kNanosPerSecond;
}

// The first nanosecond at which the given cycle count has passed (rounded up), so that a sleep
// until then never wakes a moment too early.
constexpr std::int64_t nanos_from_cycles(std::int64_t cycles) {
  const std::int64_t remainder = cycles % pc::kPitHz * kNanosPerSecond;
  return cycles / pc::kPitHz * kNanosPerSecond + (remainder + pc::kPitHz - 1) / pc::kPitHz;
}

// Display refreshes at the VGA's 70 Hz since start.
constexpr std::uint64_t refreshes_from_nanos(std::int64_t ns) {
  return static_cast<std::uint64_t>(ns / kNanosPerSecond * pc::kRefreshHz +
                                    ns % kNanosPerSecond * pc::kRefreshHz / kNanosPerSecond);
}

// Display refreshes at 70 Hz in a clock counted in timer cycles (the headless host's), and the
// first cycle at which a refresh count is reached.
constexpr std::uint64_t refreshes_from_cycles(std::int64_t cycles) {
  return static_cast<std::uint64_t>(cycles / pc::kPitHz * pc::kRefreshHz +
                                    cycles % pc::kPitHz * pc::kRefreshHz / pc::kPitHz);
}
constexpr std::int64_t cycles_from_refreshes(std::uint64_t refreshes) {
  const auto r = static_cast<std::int64_t>(refreshes);
  return r / pc::kRefreshHz * pc::kPitHz +
         (r % pc::kRefreshHz * pc::kPitHz + pc::kRefreshHz - 1) / pc::kRefreshHz;
}

// Text blink and the cursor blink change only every 8 refreshes, and only a text screen with the
// cursor on or a blinking cell changes with them.
inline constexpr std::uint64_t kRefreshesPerBlinkPhase = 8;
// The local time of day now, in seconds since midnight (what the PC's clock tick counts from).
inline double local_seconds_since_midnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

// The time between two scans of the VGA in a mode (60 Hz in 640x480, 70 Hz otherwise).
constexpr std::int64_t frame_nanos(pc::DisplayMode mode) {
  return kNanosPerSecond / pc::mode_geometry(mode).refresh_hz;
}

// The first nanosecond after now (since start) at which the blink phases change.
constexpr std::int64_t next_blink_change(std::int64_t now_nanos) {
  const std::uint64_t next_phase = refreshes_from_nanos(now_nanos) / kRefreshesPerBlinkPhase + 1;
  return static_cast<std::int64_t>(next_phase * kRefreshesPerBlinkPhase) * kNanosPerSecond /
             pc::kRefreshHz +
         1;
}
inline bool shows_blinking(const pc::Display& d) {
  return d.mode == pc::DisplayMode::text_80x25 &&
         (d.cursor_visible || std::any_of(d.cells.begin(), d.cells.end(), [](const pc::Cell& cell) {
            return (cell.attribute & 0x80) != 0;
          }));
}

}  // namespace host
