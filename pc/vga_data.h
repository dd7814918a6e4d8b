// The VGA's own data: the 8x8 and 8x16 code page 437 fonts and the default 256-colour palette.
// Taken from the files in pc/data/ at build time (see pc/README.md for their origin).
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, 4096> kFont8x16;
// 256 glyphs of 8 rows, same layout.
extern const std::array<std::uint8_t, 2048> kFont8x8;
// 256 entries of red, green, blue, 6-bit values.
extern const std::array<std::uint8_t, 768> kDefaultPalette256;

}  // namespace pc
