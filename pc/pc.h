// The emulated PC's hardware as plain state: the display adapter, the keyboard buffer, the
// speaker's tone queue, the register block of the direct display access and the memory beside
// display memory. No clock and no I/O; the console layer drives it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/display.h"
#include "pc/keyboard_buffer.h"
#include "pc/tone_queue.h"

namespace pc {

struct Pc {
  Display display;
  KeyBuffer keys;
  // Speaker tones waiting or sounding.
  ToneQueue tones;

  // Colour register writes through ports 0x3C8/0x3C9.
  std::uint8_t dac_write_index = 0;
  int dac_write_component = 0;

  // The register block of an interrupt call (flags, AX, BX, CX, DX, SI, DI, BP, DS, ES).
  std::array<std::uint16_t, 10> registers{};
  // The rest of the 1 MiB address space beside display memory, allocated on first use.
  std::vector<std::uint8_t> memory;
  // The video BIOS's own cursor (0-based cell), moved by its write-string service.
  int bios_cursor_row = 0;
  int bios_cursor_column = 0;
};

}  // namespace pc
