// Text cells with their colours and blink, and pictures scaled by area into half blocks.
#include "hosts/terminal/cells.h"

#include <gtest/gtest.h>

#include "hosts/terminal/block_cells.h"

namespace host::term {
namespace {

TEST(TextCells, GlyphsColoursAndBlinkAsTheVgaShowsThem) {
  pc::Display d;
  pc::load_standard_colours(d);
  d.cell(0, 0) = {0x01, 0x1E};            // ☺ yellow on blue
  d.cell(0, 1) = {0x00, 0x07};            // code 0 shows blank
  d.cell(0, 2) = {'B', 0xC4};             // blinking red on red... background 4
  d.cell(0, 3) = {0xB0, 0x08};            // ░ dark grey
  d.dac[d.palette_map[8]] = {63, 0, 63};  // a program's own colour 8
  std::vector<TermCell> cells;
  text_cells(d, 0, cells);
  ASSERT_EQ(cells.size(), 2000u);
  EXPECT_EQ(cells[0], (TermCell{U'☺', 0xFFFF55, 0x0000AA}));
  EXPECT_EQ(cells[1].glyph, U' ');
  EXPECT_EQ(cells[2], (TermCell{U'B', 0xAA0000, 0xAA0000}));
  EXPECT_EQ(cells[3], (TermCell{U'░', 0xFF00FF, 0x000000}));
  text_cells(d, 16, cells);  // the blink's off phase: the foreground turns background
  EXPECT_EQ(cells[2], (TermCell{U'B', 0xAA0000, 0xAA0000}));
  d.cell(0, 2) = {'B', 0x9C};  // blinking light red on blue
  text_cells(d, 15, cells);
  EXPECT_EQ(cells[2], (TermCell{U'B', 0xFF5555, 0x0000AA}));
  text_cells(d, 16, cells);
  EXPECT_EQ(cells[2], (TermCell{U'B', 0x0000AA, 0x0000AA}));
  text_cells(d, 32, cells);
  EXPECT_EQ(cells[2].foreground, 0xFF5555u);

  EXPECT_FALSE(text_cursor(d));
  d.cursor_visible = true;
  d.cursor_row = 24;
  d.cursor_column = 79;
  EXPECT_EQ(text_cursor(d), (CellPosition{24, 79}));
}

pc::Picture picture_of(int width, int height, std::vector<std::uint32_t> pixels) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  p.pixels = std::move(pixels);
  return p;
}

TEST(ScaleByArea, AKeptScalerRedoesOnlyWhatChangedAndGivesTheWholeScaling) {
  // A picture rendered anew frame after frame, changes here and there (one pixel, a run at the
  // right edge, a block, a new mode): the kept scaler's result is always the fresh one.
  pc::Display display;
  pc::load_standard_colours(display);
  display.mode = pc::DisplayMode::graphics_640x480;
  pc::Picture picture;
  AreaScaler scaler;
  std::vector<std::uint32_t> whole;
  const auto check = [&](int frame) {
    pc::render_into(display, 0, picture);
    const std::vector<std::uint32_t>& kept = scaler.scale(picture, 66, 50);
    scale_by_area(picture, 66, 50, whole);
    EXPECT_EQ(kept, whole) << "frame " << frame;
  };
  check(0);
  display.pixel(0, 0) = 15;
  check(1);
  std::fill_n(&display.pixel(600, 479), 40, std::uint8_t{4});
  check(2);
  for (int y = 100; y < 140; ++y) {
    std::fill_n(&display.pixel(313, y), 9, std::uint8_t{9});
  }
  check(3);
  display.mode = pc::DisplayMode::graphics_640x200;
  check(4);
  display.pixel(639, 199) = 2;
  check(5);
}

TEST(ScaleByArea, EachPixelIsTheAverageOfTheAreaItCovers) {
  std::vector<std::uint32_t> out;
  scale_by_area(picture_of(2, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}), 1, 1, out);
  EXPECT_EQ(out, std::vector<std::uint32_t>{0x404040});  // 255 / 4 = 63.75, rounded

  // Three pixels into two: each covers one and a half, the middle one shared.
  scale_by_area(picture_of(3, 1, {0x000000, 0x300000, 0x900000}), 2, 1, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0x100000, 0x700000}));  // (0 + 24) / 1.5, (24 + 144)

  // Growing repeats: one pixel into 2x3.
  scale_by_area(picture_of(1, 1, {0x123456}), 2, 3, out);
  EXPECT_EQ(out, std::vector<std::uint32_t>(6, 0x123456));

  // 640 columns into 66: the sums of all weights are exact, so a flat picture stays flat.
  scale_by_area(picture_of(640, 200, std::vector<std::uint32_t>(640 * 200, 0xAA5500)), 66, 50, out);
  EXPECT_EQ(out, std::vector<std::uint32_t>(66 * 50, 0xAA5500));
}

TEST(HalfBlocks, TheLargest4By3AreaCentredWithTwoPixelsACell) {
  // Upper half white, lower half blue: in 80x25 cells the 4:3 area is 66x50 pixels from column 7.
  std::vector<std::uint32_t> pixels(640 * 200, 0x0000AA);
  std::fill(pixels.begin(), pixels.begin() + 640 * 100, 0xFFFFFF);
  std::vector<TermCell> cells;
  half_block_cells(picture_of(640, 200, pixels), 80, 25, cells);
  ASSERT_EQ(cells.size(), 2000u);
  EXPECT_EQ(cells[0], (TermCell{U' ', 0, 0}));
  EXPECT_EQ(cells[6], (TermCell{U' ', 0, 0}));
  EXPECT_EQ(cells[7], (TermCell{U' ', 0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(cells[72], (TermCell{U' ', 0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(cells[73], (TermCell{U' ', 0, 0}));
  EXPECT_EQ(cells[24 * 80 + 40], (TermCell{U' ', 0x0000AA, 0x0000AA}));
  // A row of the picture between two halves of a cell: "▀" with both colours.
  std::vector<std::uint32_t> striped(640 * 200, 0x000000);
  std::fill(striped.begin(), striped.begin() + 640 * 4, 0xFFFFFF);  // rows 0-3: pixel 0 of 50
  half_block_cells(picture_of(640, 200, striped), 80, 25, cells);
  EXPECT_EQ(cells[10], (TermCell{U'▀', 0xFFFFFF, 0x000000}));
  // A tall terminal: the area is as wide as the terminal, centred in height.
  half_block_cells(picture_of(640, 200, pixels), 80, 40, cells);
  EXPECT_EQ(cells[0].background, 0u);
  EXPECT_EQ(cells[(40 - 30) / 2 * 80].background, 0xFFFFFFu);  // 60 pixels = 30 rows from row 5
}

}  // namespace
}  // namespace host::term
