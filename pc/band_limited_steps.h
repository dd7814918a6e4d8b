// A signal made of steps, sampled without aliasing: each step, placed anywhere between two
// samples, is drawn as the integral of a windowed sinc (a band-limited step) instead of a jump
// on the next sample, so a square wave at any frequency gives no mirror tones. The output runs
// kDelay samples behind the steps, as the band-limited step begins before its middle.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class BandLimitedSteps {
 public:
  static constexpr int kTaps = 32;          // samples a band-limited step takes to rise
  static constexpr int kDelay = kTaps / 2;  // output sample n shows the signal at n - kDelay
  static constexpr double kCutoff = 0.42;   // of the sample rate; the band above is stopped

  // Adds a step of delta at sample position whole + fraction (0 <= fraction < 1) of the signal:
  // from one sample before the next output sample's index (a step earlier lands as soon as it
  // can) to kTaps - 1 samples after it. Without band_limited the step lands whole on the first
  // sample at or after its position, as plain sampling gives.
  void add_step(std::int64_t whole, double fraction, double delta, bool band_limited);
  // The next output sample.
  double next();
  // The index of the sample next() gives.
  std::int64_t next_index() const { return next_; }

 private:
  static constexpr int kRing = 64;        // more than the taps plus the delay
  std::array<double, kRing> residual_{};  // band-limited step minus plain step, by output sample
  std::array<double, kRing> plain_{};     // plain steps, by output sample
  double level_ = 0;
  std::int64_t next_ = 0;
};

}  // namespace pc
