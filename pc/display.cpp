/*
 * Fills the colour registers and the palette map together, since colour_of looks a colour number
 * up through both. Pixels and written marks stay untouched.
 */
#include "pc/display.h"

#include <algorithm>

#include "pc/vga_data.h"

namespace pc {

void load_standard_colours(Display& display) {
  // EGA colour set: bits 0-2 add two thirds of blue, green, red; bits 3-5 one third.
  for (int index = 0; index < 64; ++index) {
    // Each level runs from 0 to 63, the six-bit range. Index 20 has bits 2 and 4 set, giving red
    // 42, green 21, blue 0.
    const auto level = [index](int high_bit, int low_bit) {
      return static_cast<std::uint8_t>(((index >> high_bit) & 1) * 42 +
                                       ((index >> low_bit) & 1) * 21);
    };
    display.dac[index] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  // Clears what a 256-colour palette may have left above the 64 entries.
  for (int index = 64; index < 256; ++index) {
    display.dac[index] = {};
  }
  display.palette_map = kStandardPaletteMap;
}

void load_default_palette_256(Display& display) {
  for (int index = 0; index < 256; ++index) {
    // The table is flat, three bytes per entry in the order red, green, blue.
    display.dac[index] = {kDefaultPalette256[3 * index], kDefaultPalette256[3 * index + 1],
                          kDefaultPalette256[3 * index + 2]};
  }
  for (int index = 0; index < 16; ++index) {
    display.palette_map[index] = static_cast<std::uint8_t>(index);
  }
}

}  // namespace pc
