#include "pc/band_limited_steps.h"

#include <cmath>
#include <vector>

namespace pc {
namespace {

constexpr int kHalf = BandLimitedSteps::kTaps / 2;
constexpr int kPhases = 256;       // positions between two samples the table holds
constexpr int kFine = 512;         // integration steps per sample
constexpr double kKaiserBeta = 8;  // about 80 dB of stop band
constexpr double kPi = 3.14159265358979323846;

double bessel_i0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The impulse response: a sinc at the cutoff under a Kaiser window of kTaps samples.
double kernel(double x) {
  if (std::abs(x) >= kHalf) {
    return 0;
  }
  const double u = 2 * BandLimitedSteps::kCutoff * x;
  const double sinc = u == 0 ? 1 : std::sin(kPi * u) / (kPi * u);
  const double r = x / kHalf;
  return 2 * BandLimitedSteps::kCutoff * sinc * bessel_i0(kKaiserBeta * std::sqrt(1 - r * r)) /
         bessel_i0(kKaiserBeta);
}

// The band-limited step (0 long before its middle, 1 long after) at the taps: values[q][k] is its
// value at k - (kHalf - 1) - q / kPhases samples from its middle, for a step q / kPhases of a
// sample after a whole sample.
struct StepTable {
  std::vector<double> values;  // (kPhases + 1) x kTaps
  StepTable() {
    // The running integral of the kernel from -kHalf on a fine grid, scaled to end at 1.
    const int points = 2 * kHalf * kFine;
    std::vector<double> integral(static_cast<std::size_t>(points) + 1, 0);
    const double dx = 1.0 / kFine;
    for (int i = 1; i <= points; ++i) {
      const double a = -kHalf + (i - 1) * dx;
      integral[static_cast<std::size_t>(i)] =
          integral[static_cast<std::size_t>(i) - 1] +
          dx / 6 * (kernel(a) + 4 * kernel(a + dx / 2) + kernel(a + dx));
    }
    const double total = integral.back();
    const auto step_at = [&](double x) {
      if (x <= -kHalf) {
        return 0.0;
      }
      if (x >= kHalf) {
        return 1.0;
      }
      const double at = (x + kHalf) * kFine;
      const auto i = static_cast<std::size_t>(at);
      const double t = at - static_cast<double>(i);
      const double a = integral[i];
      const double b = integral[std::min(i + 1, integral.size() - 1)];
      return (a + (b - a) * t) / total;
    };
    values.resize(static_cast<std::size_t>((kPhases + 1) * BandLimitedSteps::kTaps));
    for (int q = 0; q <= kPhases; ++q) {
      for (int k = 0; k < BandLimitedSteps::kTaps; ++k) {
        values[static_cast<std::size_t>(q * BandLimitedSteps::kTaps + k)] =
            step_at(k - (kHalf - 1) - static_cast<double>(q) / kPhases);
      }
    }
  }
};

const StepTable& step_table() {
  static const StepTable table;
  return table;
}

}  // namespace

void BandLimitedSteps::add_step(std::int64_t whole, double fraction, double delta,
                                bool band_limited) {
  // The first output sample a step changes is whole + 1; never one that is out already (a late
  // step lands as soon as it can instead).
  if (whole + 1 < next_) {
    whole = next_ - 1;
    fraction = 0;
  }
  // The plain step lands on the first signal sample at or after its position.
  const std::int64_t first = whole + (fraction > 0 ? 1 : 0);
  plain_[static_cast<std::size_t>((first + kDelay) % kRing)] += delta;
  if (!band_limited) {
    return;
  }
  // Signal sample m = whole - (kHalf - 1) + k goes out at m + kDelay = whole + 1 + k.
  const double at = fraction * kPhases;
  const int q = std::min(static_cast<int>(at), kPhases - 1);
  const double t = at - q;
  const double* a = &step_table().values[static_cast<std::size_t>(q * kTaps)];
  const double* b = a + kTaps;
  for (int k = 0; k < kTaps; ++k) {
    const std::int64_t m = whole - (kHalf - 1) + k;
    const double band_limited_step = a[k] + (b[k] - a[k]) * t;
    const double plain_step = m >= first ? 1.0 : 0.0;
    residual_[static_cast<std::size_t>((m + kDelay) % kRing)] +=
        delta * (band_limited_step - plain_step);
  }
}

double BandLimitedSteps::next() {
  const auto at = static_cast<std::size_t>(next_ % kRing);
  level_ += plain_[at];
  plain_[at] = 0;
  const double out = level_ + residual_[at];
  residual_[at] = 0;
  ++next_;
  return out;
}

}  // namespace pc
