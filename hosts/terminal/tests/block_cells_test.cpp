// Block cells: the characters of every sub-cell mask, the two colours of a cell, and a kept
// painter against a fresh one.
#include "hosts/terminal/block_cells.h"

#include <gtest/gtest.h>

#include <set>

namespace host::term {
namespace {

constexpr CellShape kShapes[] = {CellShape::half, CellShape::quadrants, CellShape::sextants,
                                 CellShape::octants};

bool common_block(char32_t c) {
  return c == U' ' || (c >= 0x2580 && c <= 0x259F) || (c >= 0x1FB00 && c <= 0x1FB3B) ||
         (c >= 0x1CD00 && c <= 0x1CDE5);
}

TEST(BlockCells, EveryMaskHasACharacterThatShowsExactlyItsSubCells) {
  for (const CellShape shape : kShapes) {
    SCOPED_TRACE(cell_shape_name(shape));
    const SubCells sub = sub_cells(shape);
    const int n = sub.across * sub.down;
    std::set<std::pair<char32_t, bool>> seen;
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
      const BlockGlyph glyph = block_glyph(shape, mask);
      EXPECT_TRUE(common_block(glyph.glyph))
          << mask << ": U+" << std::hex << static_cast<std::uint32_t>(glyph.glyph);
      EXPECT_TRUE(seen.insert({glyph.glyph, glyph.swapped}).second) << mask;
      // Painted back, in white on black (swapped: black on white), it is the mask again.
      const TermCell cell =
          glyph.swapped ? TermCell{glyph.glyph, 0, 0xFFFFFF} : TermCell{glyph.glyph, 0xFFFFFF, 0};
      const std::vector<std::uint32_t> pixels = cells_as_pixels({cell}, 1, 1, 2, 12);
      for (int i = 0; i < n; ++i) {
        // The middle of sub-cell i in the 2x12 painting.
        const int x = (i % sub.across) * 2 / sub.across;
        const int y = (i / sub.across) * 12 / sub.down + 12 / sub.down / 2;
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 2 + x)] != 0, ((mask >> i) & 1) != 0)
            << "mask " << mask << " sub-cell " << i;
      }
    }
  }
  // Where the blocks start and how they run.
  EXPECT_EQ(block_glyph(CellShape::sextants, 1).glyph, U'\U0001FB00');
  EXPECT_EQ(block_glyph(CellShape::sextants, 20).glyph, U'\U0001FB13');
  EXPECT_EQ(block_glyph(CellShape::sextants, 21).glyph, U'▌');
  EXPECT_EQ(block_glyph(CellShape::sextants, 62).glyph, U'\U0001FB3B');
  EXPECT_EQ(block_glyph(CellShape::octants, 4).glyph, U'\U0001CD00');
  EXPECT_EQ(block_glyph(CellShape::octants, 6).glyph, U'\U0001CD01');
  EXPECT_EQ(block_glyph(CellShape::octants, 16).glyph, U'\U0001CD09');
  EXPECT_EQ(block_glyph(CellShape::octants, 254).glyph, U'\U0001CDE5');
  EXPECT_EQ(block_glyph(CellShape::octants, 0xA5).glyph, U'▚');
  // An eighth alone is drawn as the other seven.
  EXPECT_EQ(block_glyph(CellShape::octants, 1).glyph, U'\U0001CDE5');
  EXPECT_TRUE(block_glyph(CellShape::octants, 1).swapped);
}

TEST(BlockCells, TheTwoColoursLeaveTheLeastError) {
  const std::uint32_t w = 0xFFFFFF;
  const std::uint32_t g = 0x808080;
  struct Case {
    CellShape shape;
    std::vector<std::uint32_t> colours;
    TermCell want;
  };
  const Case cases[] = {
      {CellShape::half, {w, 0x0000AA}, {U'▀', w, 0x0000AA}},
      {CellShape::half, {g, g}, {U' ', g, g}},
      {CellShape::quadrants, {g, g, g, g}, {U' ', g, g}},
      // White top left alone on black: "▘" in white.
      {CellShape::quadrants, {w, 0, 0, 0}, {U'▘', w, 0}},
      // Three colours: white alone against the mean of two dark greys and black (128 / 3 = 43)
      // leaves the least error.
      {CellShape::quadrants, {w, 0x404040, 0x404040, 0}, {U'▘', w, 0x2B2B2B}},
      // Sextants in white and black: the sub-cells of the last one's colour are the background.
      {CellShape::sextants, {w, 0, w, 0, 0, w}, {U'\U0001FB18', 0, w}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(two_colour_cell(c.shape, c.colours.data()), c.want) << cell_shape_name(c.shape);
  }
}

pc::Picture picture_of(int width, int height, std::uint32_t colour) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width * height), colour);
  return p;
}

TEST(BlockCells, AKeptPainterPaintsWhatAFreshOneDoesAlsoAfterFramesItOnlyMarked) {
  pc::Display display;
  pc::load_standard_colours(display);
  display.mode = pc::DisplayMode::graphics_640x480;
  pc::Picture picture;
  for (const CellShape shape : kShapes) {
    SCOPED_TRACE(cell_shape_name(shape));
    BlockPainter painter;
    std::vector<TermCell> fresh;
    for (int frame = 0; frame < 6; ++frame) {
      // Changes here and there; frames 2 and 4 are only marked, as a busy terminal has them.
      display.pixel(frame * 97 % 640, frame * 61 % 480) = static_cast<std::uint8_t>(frame + 9);
      for (int y = 0; y < 30; ++y) {
        std::fill_n(&display.pixel(300 + frame * 40, 100 + y), 13, std::uint8_t(frame + 1));
      }
      pc::render_into(display, 0, picture);
      if (frame == 2 || frame == 4) {
        painter.mark(picture);
        continue;
      }
      const std::vector<TermCell> kept = painter.paint(picture, 80, 25, shape);
      block_cells(picture, 80, 25, shape, fresh);
      ASSERT_EQ(kept, fresh) << "frame " << frame;
    }
  }
  // The area: 4:3 of whole cells, centred, black around it.
  std::vector<TermCell> cells;
  block_cells(picture_of(320, 200, 0xAA0000), 80, 25, CellShape::sextants, cells);
  EXPECT_EQ(cells[6], (TermCell{U' ', 0, 0}));
  EXPECT_EQ(cells[7], (TermCell{U' ', 0xAA0000, 0xAA0000}));
  EXPECT_EQ(cells[72], (TermCell{U' ', 0xAA0000, 0xAA0000}));
  EXPECT_EQ(cells[73], (TermCell{U' ', 0, 0}));
}

}  // namespace
}  // namespace host::term
