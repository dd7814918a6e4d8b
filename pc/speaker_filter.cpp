/*
 * Feeds each sample through a first-order high pass and then a second-order low pass. Coefficients
 * are fixed at construction and state carries over between calls, so one object serves one stream,
 * in sample order.
 */
#include "pc/speaker_filter.h"

#include <cmath>

namespace pc {
namespace {

constexpr double kPi = 3.14159265358979323846;
// States that small are flushed to 0: silence must not decay through denormal numbers.
constexpr double kTiny = 1e-15;

double flush(double x) { return std::abs(x) < kTiny ? 0 : x; }

}  // namespace

SpeakerFilter::SpeakerFilter(int sample_rate, double high_pass_hz, double low_pass_hz) {
  // Prewarping with tan keeps the corner exact; it needs a corner below half the sample rate.
  const double h = std::tan(kPi * high_pass_hz / sample_rate);
  hp_b0_ = 1 / (1 + h);
  hp_a1_ = (h - 1) / (h + 1);
  const double l = std::tan(kPi * low_pass_hz / sample_rate);
  const double norm = 1 / (1 + std::sqrt(2.0) * l + l * l);
  lp_b0_ = l * l * norm;
  lp_b1_ = 2 * lp_b0_;
  lp_b2_ = lp_b0_;
  lp_a1_ = 2 * (l * l - 1) * norm;
  lp_a2_ = (1 - std::sqrt(2.0) * l + l * l) * norm;
}

double SpeakerFilter::next(double x) {
  const double high = hp_b0_ * (x - hp_x1_) - hp_a1_ * hp_y1_;
  hp_x1_ = x;
  hp_y1_ = flush(high);
  const double out = lp_b0_ * high + lp_s1_;
  // Uses lp_s2_ of the previous sample, so it must run before lp_s2_ is replaced.
  lp_s1_ = flush(lp_b1_ * high - lp_a1_ * out + lp_s2_);
  lp_s2_ = flush(lp_b2_ * high - lp_a2_ * out);
  return out;
}

}  // namespace pc
