// Helpers for the savers' tests: the pictures a headless run shows at chosen moments, and how many
// random numbers a saver drew.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "hosts/common/clock.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"
#include "testing/console_state.h"
#include "testing/golden_pictures.h"

namespace saverpick::testing {

// Adds to golden the picture the host shows at each moment (a name and a time in timer cycles)
// that the run reaches while the program waits, rendered as every host renders it.
inline void sample_pictures(host::headless::HeadlessHost& host, ::testing::GoldenPictures& golden,
                            std::vector<std::pair<std::string, std::int64_t>> moments) {
  host.on_time_passes = [&golden, moments = std::move(moments)](
                            const pc::Display& display, std::int64_t from, std::int64_t to) {
    for (const auto& [name, at] : moments) {
      if (at >= from && at < to) {
        golden.add_picture(name, pc::render(display, host::refreshes_from_cycles(at)));
      }
    }
  };
}

// The number of draws of the console's own generator that lead from one seed to the other (at
// most a million).
inline int draws_between(std::uint32_t from, std::uint32_t to) {
  int draws = -1;
  host::headless::HeadlessHost host;
  host.run([&] {
    ::testing::set_random_state(from);
    for (draws = 0; ::testing::console_records().random_state != to && draws < 1'000'000; ++draws) {
      console::random_number();
    }
  });
  return draws;
}

}  // namespace saverpick::testing
