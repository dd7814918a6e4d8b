// The display as the VGA holds it: text cells, 16-colour pixels, 256-colour memory, the colour
// registers and the cursor. Plain state; render.h turns it into a picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/modes.h"

namespace pc {

struct Rgb6 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The text cells of the text mode and the 16-colour pixels of the largest graphics mode.
inline constexpr int kTextColumns = mode_geometry(DisplayMode::text_80x25).columns;
inline constexpr int kTextRows = mode_geometry(DisplayMode::text_80x25).rows;
inline constexpr int kPixelWidth = mode_geometry(DisplayMode::graphics_640x480).width;
inline constexpr int kPixelHeightMax = mode_geometry(DisplayMode::graphics_640x480).height;
static_assert(mode_geometry(DisplayMode::graphics_640x200).width == kPixelWidth,
              "both 16-colour modes keep their pixels in rows of the same width");
// Display memory is handed from the program to a host, and its changes are told, in blocks of
// this many bytes.
inline constexpr std::size_t kDisplayBlockBytes = 64;

struct Display {
  DisplayMode mode = DisplayMode::text_80x25;
  std::array<Cell, kTextColumns * kTextRows> cells{};
  // One colour number 0-15 per pixel of the 16-colour modes, rows of 640; mode 8 uses 200 rows.
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kPixelWidth * kPixelHeightMax, 0);
  // Display memory at segment A000h: the 256-colour picture, one byte per pixel.
  std::vector<std::uint8_t> vga_memory = std::vector<std::uint8_t>(65536, 0);
  // The 256 colour registers (DAC) and the palette that maps colour numbers 0-15 to them in the
  // text and 16-colour modes.
  std::array<Rgb6, 256> dac{};
  std::array<std::uint8_t, 16> palette_map{};
  bool cursor_visible = false;
  int cursor_row = 0;  // 0-based cell of the text cursor
  int cursor_column = 0;
  // The blocks of kDisplayBlockBytes of the pixels and of the 256-colour memory written since a
  // host last cleared the marks (all at first): a host that renders the display itself looks at
  // those only. Whatever writes display memory marks what it wrote.
  std::vector<std::uint8_t> pixels_written =
      std::vector<std::uint8_t>(kPixelWidth * kPixelHeightMax / kDisplayBlockBytes, 1);
  std::vector<std::uint8_t> vga_written = std::vector<std::uint8_t>(65536 / kDisplayBlockBytes, 1);
  void mark_pixels(std::size_t offset, std::size_t count) { mark(pixels_written, offset, count); }
  void mark_vga(std::size_t offset, std::size_t count) { mark(vga_written, offset, count); }
  static void mark(std::vector<std::uint8_t>& marks, std::size_t offset, std::size_t count) {
    if (count > 0) {
      for (std::size_t block = offset / kDisplayBlockBytes;
           block <= (offset + count - 1) / kDisplayBlockBytes && block < marks.size(); ++block) {
        marks[block] = 1;
      }
    }
  }

  Cell& cell(int row0, int column0) { return cells[row0 * kTextColumns + column0]; }
  const Cell& cell(int row0, int column0) const { return cells[row0 * kTextColumns + column0]; }
  std::uint8_t& pixel(int x, int y) { return pixels[y * kPixelWidth + x]; }
  std::uint8_t pixel(int x, int y) const { return pixels[y * kPixelWidth + x]; }
  // The colour a colour number 0-15 shows in the text and 16-colour modes.
  Rgb6 colour_of(int colour_number) const { return dac[palette_map[colour_number & 15]]; }
};

// The palette map of the text and 16-colour modes: colour numbers 0-15 to DAC entries.
inline constexpr std::array<std::uint8_t, 16> kStandardPaletteMap = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The DAC and palette map that the video BIOS loads with the text and 16-colour modes: the 64
// colours of the EGA set, of which colour numbers 0-15 show the 16 standard colours.
void load_standard_colours(Display& display);
// The DAC loaded with the 256-colour mode: the default palette, mapped one to one.
void load_default_palette_256(Display& display);

}  // namespace pc
