// Turns the display state into the picture the VGA shows, at the mode's native size (modes.h):
// 720x400 for text (9x16 cells), 640x200, 640x480 and 320x200. Every host scales it to its
// screen; screenshots and tests use the same pictures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/display.h"

namespace pc {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows from the top
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }

  // Per pixel row, the columns that the last rendering into this picture changed, from left to
  // right inclusive (left > right: the row is as it was). Lets a window send only what changed.
  struct Span {
    int left = 0;
    int right = -1;
  };
  std::vector<Span> changed;

  // The same marks by tile: the picture cut into tiles of kTileSize x kTileSize pixels (those of
  // the last row and column may be smaller), row by row, each non-zero when the last rendering
  // changed a pixel in it. Lets a window convert and send just the parts that changed, also when
  // the changes of a row lie far apart. A mark's low four bits say more closely which quarters of
  // the tile (kQuarterSize pixels square) hold the changes: bit 0 the top left one, bit 1 the top
  // right, bit 2 the bottom left, bit 3 the bottom right; a line across the picture so costs a
  // window about half the pixels that whole tiles would.
  static constexpr int kTileSize = 8;
  static constexpr int kQuarterSize = kTileSize / 2;
  static constexpr std::uint8_t kWholeTile = 0x0F;
  std::vector<std::uint8_t> changed_tiles;
  int tiles_across() const { return (width + kTileSize - 1) / kTileSize; }
  int tiles_down() const { return (height + kTileSize - 1) / kTileSize; }
  bool tile_changed(int tile_x, int tile_y) const {
    return changed_tiles[static_cast<std::size_t>(tile_y * tiles_across() + tile_x)] != 0;
  }
  // Whether the quarter at (quarter_x, quarter_y), counted in quarters, holds a change.
  bool quarter_changed(int quarter_x, int quarter_y) const {
    const std::uint8_t mark =
        changed_tiles[static_cast<std::size_t>(quarter_y / 2 * tiles_across() + quarter_x / 2)];
    return (mark >> (quarter_y % 2 * 2 + quarter_x % 2) & 1) != 0;
  }

  // What the picture was last drawn from, so rendering the same mode into the same picture
  // again redraws only what looks different. Not part of the picture itself.
  struct Cache {
    bool valid = false;
    DisplayMode mode = DisplayMode::text_80x25;
    std::vector<std::uint32_t> colours;        // the colour of each colour number
    std::vector<std::uint32_t> cell_looks;     // text mode: each cell's look
    std::vector<std::uint8_t> colour_numbers;  // graphics modes: the pixels as drawn
  } cache;
};

// 8-bit intensity of a 6-bit DAC value.
constexpr std::uint8_t dac_to_8bit(std::uint8_t value) {
  return static_cast<std::uint8_t>((value * 255 + 31) / 63);
}
constexpr std::uint32_t to_rgb(Rgb6 c) {
  return (std::uint32_t{dac_to_8bit(c.red)} << 16) | (std::uint32_t{dac_to_8bit(c.green)} << 8) |
         dac_to_8bit(c.blue);
}

// Number of 70 Hz display refreshes since start; it drives text blink (16 frames on, 16 off) and
// the cursor blink (8 on, 8 off).
Picture render(const Display& display, std::uint64_t refresh_count);
// Renders into an existing picture, reusing its storage; the result is the same as render's.
// changed_blocks, when given, tells which blocks of kDisplayBlockBytes of the memory the mode
// shows may have changed since the last rendering into this picture (non-zero entries); the
// others are not even compared.
void render_into(const Display& display, std::uint64_t refresh_count, Picture& picture,
                 const std::vector<std::uint8_t>* changed_blocks = nullptr);

}  // namespace pc
