// Helpers for tests that listen to the synthesiser: the runs of samples that sound.
#pragma once

#include <cstdint>
#include <vector>

namespace testing {

struct Sounding {
  std::int64_t first = 0;   // index of the first sample that is not silent
  std::int64_t length = 0;  // samples until silence again
};

// Runs of samples that are not silent.
inline std::vector<Sounding> soundings(const std::vector<std::int16_t>& samples) {
  std::vector<Sounding> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0 && (i == 0 || samples[i - 1] == 0)) {
      runs.push_back({static_cast<std::int64_t>(i), 0});
    }
    if (samples[i] != 0) {
      ++runs.back().length;
    }
  }
  return runs;
}

}  // namespace testing
