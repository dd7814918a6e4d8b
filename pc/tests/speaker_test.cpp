// The parts of the filtered speaker: band-limited edges that give no mirror tones, and the
// speaker's response against its stated corners.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "pc/band_limited_steps.h"
#include "pc/speaker_filter.h"
#include "pc/timing.h"

namespace pc {
namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// The amplitude of one frequency in the samples, under a Hann window.
double amplitude(const std::vector<double>& x, double hz) {
  std::complex<double> sum = 0;
  double weights = 0;
  const auto n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / n);
    sum += w * x[i] * std::polar(1.0, -2 * kPi * hz * static_cast<double>(i) / kRate);
    weights += w;
  }
  return 2 * std::abs(sum) / weights;
}

double decibels(double ratio) { return 20 * std::log10(ratio); }

// The timer's square wave for divisor 238 (5013.4 Hz), as steps placed to the cycle.
std::vector<double> square_wave(bool band_limited) {
  constexpr std::int64_t kDivisor = 238;
  BandLimitedSteps steps;
  std::vector<double> out;
  double level = 0;
  std::int64_t edge = 0;
  for (int i = 0; i < 1 << 15; ++i) {
    while (edge * kRate <= static_cast<std::int64_t>(i) * kPitHz) {
      const std::int64_t scaled = edge * kRate;
      const double target = (edge / (kDivisor / 2)) % 2 == 0 ? 1.0 : -1.0;
      steps.add_step(scaled / kPitHz, static_cast<double>(scaled % kPitHz) / kPitHz, target - level,
                     band_limited);
      level = target;
      edge += kDivisor / 2;
    }
    out.push_back(steps.next());
  }
  return out;
}

TEST(BandLimitedSteps, ASquareWaveGivesNoMirrorTones) {
  const double f0 = static_cast<double>(kPitHz) / 238;
  // Harmonics 7, 9, 11 and 13 lie above half the sample rate and come back mirrored.
  const double mirrors[] = {7 * f0 - kRate, 9 * f0 - kRate, 11 * f0 - kRate, 13 * f0 - kRate};
  const std::vector<double> plain = square_wave(false);
  const std::vector<double> limited = square_wave(true);
  const double fundamental = amplitude(limited, f0);
  EXPECT_NEAR(fundamental, 4 / kPi, 0.02);  // a square wave of +-1
  EXPECT_NEAR(amplitude(limited, 3 * f0), 4 / (3 * kPi), 0.01);
  for (const double mirror : mirrors) {
    const double hz = std::abs(mirror);
    EXPECT_GT(decibels(amplitude(plain, hz) / amplitude(plain, f0)), -30) << hz << " Hz";
    EXPECT_LT(decibels(amplitude(limited, hz) / fundamental), -70) << hz << " Hz";
  }
}

TEST(BandLimitedSteps, AStepRisesAroundItsPlaceAndSettlesOnItsHeight) {
  for (const double fraction : {0.0, 0.25, 0.5, 0.9}) {
    BandLimitedSteps steps;
    std::vector<double> out;
    while (steps.next_index() < 100) {
      out.push_back(steps.next());
    }
    steps.add_step(100, fraction, 1.0, true);
    while (out.size() < 200) {
      out.push_back(steps.next());
    }
    // The rise is centred on the step's place, kDelay samples later (the rise from sample n - 1
    // to n stands for the moment n - 1/2), and it is flat long before and after.
    const double at = 100 + fraction + BandLimitedSteps::kDelay;
    double moments = 0;
    double rise = 0;
    for (std::size_t n = 1; n < out.size(); ++n) {
      moments += (static_cast<double>(n) - 0.5) * (out[n] - out[n - 1]);
      rise += out[n] - out[n - 1];
    }
    EXPECT_NEAR(moments / rise, at, 1e-3) << fraction;
    EXPECT_NEAR(out[100 + BandLimitedSteps::kDelay - BandLimitedSteps::kTaps / 2 - 1], 0, 1e-9);
    EXPECT_NEAR(out[100 + BandLimitedSteps::kDelay + BandLimitedSteps::kTaps / 2 + 2], 1, 1e-9);
  }
}

// The steady amplitude of a sine through the speaker.
double response(double hz) {
  SpeakerFilter filter(kRate);
  double peak = 0;
  for (int i = 0; i < kRate; ++i) {
    const double y = filter.next(std::sin(2 * kPi * hz * i / kRate));
    if (i > kRate / 2) {
      peak = std::max(peak, std::abs(y));
    }
  }
  return peak;
}

TEST(SpeakerFilter, PassesTheBandBetweenItsCornersAndIsThreeDecibelsDownAtThem) {
  EXPECT_NEAR(decibels(response(SpeakerFilter::kHighPassHz)), -3.01, 0.1);
  EXPECT_NEAR(decibels(response(SpeakerFilter::kLowPassHz)), -3.01, 0.1);
  EXPECT_NEAR(decibels(response(1000)), 0, 0.15);
  EXPECT_LT(decibels(response(30)), -13);     // a first-order slope below
  EXPECT_LT(decibels(response(15000)), -19);  // a second-order slope above
}

TEST(SpeakerFilter, AHeldLevelDiesAwayWithTheHighPassTimeConstant) {
  SpeakerFilter filter(kRate);
  std::vector<double> out;
  for (int i = 0; i < kRate / 10; ++i) {
    out.push_back(filter.next(1.0));
  }
  const double peak = *std::max_element(out.begin(), out.end());
  EXPECT_GT(peak, 0.9);   // the edge passes
  EXPECT_LT(peak, 1.05);  // with the Butterworth's small overshoot at most
  // One time constant, 1 / (2 pi 150 Hz) = 1.06 ms, after the edge: 1/e of it is left.
  const double tau_samples = kRate / (2 * kPi * SpeakerFilter::kHighPassHz);
  EXPECT_NEAR(out[static_cast<std::size_t>(std::lround(tau_samples))], std::exp(-1.0), 0.04);
  EXPECT_NEAR(out.back(), 0, 1e-3);
}

}  // namespace
}  // namespace pc
