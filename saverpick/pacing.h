// The speed of the reference PC for the savers' loops that have no pacing of their own: the star
// field's steps, the spokes' passes and the comets' busy count. On any host these loops run at
// these rates, so the picture moves as it did on that PC however fast the host is.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace saverpick {

inline constexpr double kStarFieldStepsPerSecond = 20000;
inline constexpr double kSpokePassesPerSecond = 35;
inline constexpr double kCometFramesPerSecond = 70;

// Spends, at each call, the reference time of one repetition of a loop that runs `per_second`
// times a second. The time is counted in whole timer cycles from the first call, so the rate
// holds exactly over any number of repetitions (no rounding error piles up).
class ReferencePace {
 public:
  explicit ReferencePace(double per_second) : per_second_(per_second) {}

  void step() {
    ++count_;
    const auto due = static_cast<std::int64_t>(static_cast<double>(count_) *
                                               static_cast<double>(console::kPitHz) / per_second_);
    console::spend_reference_time(static_cast<double>(due - spent_cycles_) /
                                  static_cast<double>(console::kPitHz));
    spent_cycles_ = due;
  }

 private:
  double per_second_;
  std::int64_t count_ = 0;
  std::int64_t spent_cycles_ = 0;
};

}  // namespace saverpick
