// A program's display as a host that shows 30 pictures a second gets it, from the headless host:
// one copy a thirtieth of a second apart from its first second on, each marked written where it
// differs from the one before (as the program's writes would have marked it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/timing.h"

namespace bench {

inline std::vector<pc::Display> displays_of(void (*program)(), double seconds) {
  std::vector<pc::Display> displays;
  std::int64_t next = pc::kPitHz;  // after a second, once the program runs
  host::headless::HeadlessHost host;
  host.time_budget_cycles = pc::seconds_to_cycles(1 + seconds);
  host.on_time_passes = [&](const pc::Display& display, std::int64_t, std::int64_t to) {
    while (to >= next) {
      displays.push_back(display);
      next += pc::kPitHz / 30;
    }
  };
  host.run(program);
  for (std::size_t i = displays.size() - 1; i > 0; --i) {
    pc::Display& d = displays[i];
    for (std::vector<std::uint8_t>* written : {&d.pixels_written, &d.vga_written}) {
      const std::vector<std::uint8_t>& memory =
          written == &d.pixels_written ? d.pixels : d.vga_memory;
      const std::vector<std::uint8_t>& before =
          written == &d.pixels_written ? displays[i - 1].pixels : displays[i - 1].vga_memory;
      for (std::size_t block = 0; block < written->size(); ++block) {
        const std::size_t at = block * pc::kDisplayBlockBytes;
        (*written)[block] =
            std::equal(memory.begin() + at, memory.begin() + at + pc::kDisplayBlockBytes,
                       before.begin() + at)
                ? 0
                : 1;
      }
    }
  }
  return displays;
}

}  // namespace bench
