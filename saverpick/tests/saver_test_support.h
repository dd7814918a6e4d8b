// Helpers for the savers' tests: the console's random sequence, for models that predict a saver.
#pragma once

#include <cstdint>

namespace saverpick::testing {

// The console's generator, step by step, from a known seed.
struct ModelRandom {
  std::uint32_t seed = 0;
  double next() {
    seed = seed * 134775813u + 1u;
    return static_cast<double>(seed >> 1) / 2147483648.0;
  }
};

}  // namespace saverpick::testing
