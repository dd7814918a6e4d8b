// The response of a PC's small speaker as a filter on the timer's square wave: a first-order
// high pass (the cone moves little air at low frequencies and lets a held level die away) and a
// second-order Butterworth low pass (the cone's mass cannot follow fast edges), both by the
// bilinear transform with their corners exact.
#pragma once

namespace pc {

class SpeakerFilter {
 public:
  static constexpr double kHighPassHz = 150;
  static constexpr double kLowPassHz = 5000;

  explicit SpeakerFilter(int sample_rate, double high_pass_hz = kHighPassHz,
                         double low_pass_hz = kLowPassHz);
  double next(double input);

 private:
  // high pass: y = b0 (x - x1) - a1 y1
  double hp_b0_ = 0;
  double hp_a1_ = 0;
  double hp_x1_ = 0;
  double hp_y1_ = 0;
  // low pass, direct form II transposed
  double lp_b0_ = 0;
  double lp_b1_ = 0;
  double lp_b2_ = 0;
  double lp_a1_ = 0;
  double lp_a2_ = 0;
  double lp_s1_ = 0;
  double lp_s2_ = 0;
};

}  // namespace pc
