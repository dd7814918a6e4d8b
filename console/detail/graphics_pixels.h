// Pixel access shared by the drawing operations of the 16-colour graphics modes.
#pragma once

#include <cstdint>

#include "console/detail/machine.h"
#include "pc/numbers.h"

namespace console {

// Pixel rows of the current graphics mode (200 or 480).
inline int graphics_height(const Machine& m) { return screen_geometry(m).height; }

inline bool on_screen(const Machine& m, int x, int y) {
  return x >= 0 && x < pc::kPixelWidth && y >= 0 && y < graphics_height(m);
}

// Sets one pixel if it lies on the screen of the current mode; drawing never fails.
inline void put_pixel(Machine& m, int x, int y, std::uint8_t colour) {
  if (on_screen(m, x, y)) {
    m.display.pixel(x, y) = colour;
    m.display.mark_pixels(static_cast<std::size_t>(y * pc::kPixelWidth + x), 1);
  }
}

// A drawing coordinate: the real rounded to the nearest integer, ties to even; values far off
// the screen are pinned to a range where the clipping arithmetic stays exact.
inline int pixel_coordinate(double value) {
  const double rounded = pc::round_half_even(value);
  if (!(rounded > -1.0e9)) {
    return -1000000000;
  }
  if (rounded > 1.0e9) {
    return 1000000000;
  }
  return static_cast<int>(rounded);
}

}  // namespace console
