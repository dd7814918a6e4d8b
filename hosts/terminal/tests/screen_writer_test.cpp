// Frames as escapes: what a terminal shows after them, and how few bytes they take.
#include "hosts/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "testing/terminal_model.h"

namespace host::term {
namespace {

using testing::TerminalModel;

std::vector<TermCell> blank_grid(int width, int height) {
  return std::vector<TermCell>(static_cast<std::size_t>(width * height),
                               TermCell{U' ', 0xAAAAAA, 0x000000});
}

// The model's view of a grid cell, in the colour codes the terminal was given.
void expect_shows(const TerminalModel& model, const std::vector<TermCell>& grid, int width,
                  int height, int origin_row, int origin_column, ColourDepth depth) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const TermCell& want = grid[static_cast<std::size_t>(row * width + column)];
      const testing::ModelCell& got = model.cell(origin_row + row, origin_column + column);
      // A half block in one colour is written as the blank it looks like.
      const bool one_colour =
          colour_code(want.foreground, depth) == colour_code(want.background, depth);
      const char32_t glyph = want.glyph == U'▀' && one_colour ? U' ' : want.glyph;
      ASSERT_EQ(got.glyph, glyph) << row << "," << column;
      ASSERT_EQ(got.background, code_rgb(colour_code(want.background, depth), depth))
          << row << "," << column;
      if (!is_blank(glyph)) {
        ASSERT_EQ(got.foreground, code_rgb(colour_code(want.foreground, depth), depth))
            << row << "," << column;
      }
    }
  }
}

TEST(ScreenWriter, ClearsAndWritesEverythingFirstThenOnlyChangesInsideOneUpdate) {
  ScreenWriter writer(ColourDepth::direct);
  writer.place(80, 25, 0, 0);
  std::vector<TermCell> grid = blank_grid(80, 25);
  std::string out;
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);

  out.clear();
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out, "") << "an unchanged frame writes nothing";

  grid[4 * 80 + 10] = {U'A', 0xFF5555, 0x0000AA};
  out.clear();
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out, "\x1b[?2026h\x1b[5;11H\x1b[38;2;255;85;85;48;2;0;0;170mA\x1b[?2026l");

  // The next cell follows without a move and without colours; a blank keeps the foreground.
  grid[4 * 80 + 11] = {U'░', 0xFF5555, 0x0000AA};
  grid[4 * 80 + 12] = {U' ', 0x123456, 0x0000AA};
  out.clear();
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out, "\x1b[?2026h░ \x1b[?2026l");

  // A blank whose unseen foreground changes is not rewritten.
  grid[4 * 80 + 12].foreground = 0x00FF00;
  out.clear();
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out, "");
}

TEST(ScreenWriter, MovesByTheShortestWay) {
  ScreenWriter writer(ColourDepth::basic16);
  writer.place(80, 25, 0, 0);
  std::vector<TermCell> grid = blank_grid(80, 25);
  std::string out;
  writer.frame(grid, 80, 25, std::nullopt, out);
  const auto change = [&](std::initializer_list<int> cells) {
    for (const int i : cells) {
      grid[static_cast<std::size_t>(i)].glyph =
          grid[static_cast<std::size_t>(i)].glyph == U'x' ? U'y' : U'x';
    }
    out.clear();
    writer.frame(grid, 80, 25, std::nullopt, out);
    return out.substr(8, out.size() - 16);
  };
  EXPECT_EQ(change({0}), "\x1b[H\x1b[37mx");  // the blank frame set the background
  // The cell after the cursor first, one blank rewritten beating "\e[C"; then back to the start.
  EXPECT_EQ(change({0, 2}), " x\ry");
  EXPECT_EQ(change({0, 30}), "\x1b[29Cx\rx");  // a long gap is skipped
  EXPECT_EQ(change({81, 82}), "\nxx");         // a line feed keeps the column
  // A short gap rewritten; then no relative move is shorter than the absolute one.
  EXPECT_EQ(change({5, 85}), "  x\x1b[1;6Hx");
  EXPECT_EQ(change({90, 160}), "\n\x1b[4Cx\n\rx");     // down and on, then the next row's start
  EXPECT_EQ(change({235, 165}), "\x1b[4Cx\x1b[69Cx");  // on from the cursor
  EXPECT_EQ(change({86}), "\x1b[2;7Hx");  // an absolute move beats up and to the column
  EXPECT_EQ(change({7}), "\x1b[Ax");      // up, in the same column
  EXPECT_EQ(change({75}), "\x1b[67Cx");
  EXPECT_EQ(change({2}), "\x1b[3Gy");  // far back: to the column
}

TEST(ScreenWriter, TheCellWhoseColoursCostLeastGoesFirst) {
  ScreenWriter writer(ColourDepth::direct);
  writer.place(80, 25, 0, 0);
  std::vector<TermCell> grid = blank_grid(80, 25);
  std::string out;
  writer.frame(grid, 80, 25, std::nullopt, out);  // the background in force is black
  // The second cell keeps the black background and so needs its foreground alone; the first
  // needs both colours, and after it the second would need both again.
  grid[0] = {U'A', 0xFF5555, 0x0000AA};
  grid[1] = {U'B', 0x55FF55, 0x000000};
  out.clear();
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out,
            "\x1b[?2026h\x1b[1;2H\x1b[38;2;85;255;85mB\r\x1b[38;2;255;85;85;48;2;0;0;170mA"
            "\x1b[?2026l");
}

TEST(ScreenWriter, ShowsTheCursorAtItsCellOnlyWhenAsked) {
  ScreenWriter writer(ColourDepth::palette256);
  writer.place(100, 30, 2, 10);
  std::vector<TermCell> grid = blank_grid(80, 25);
  std::string out;
  writer.frame(grid, 80, 25, CellPosition{0, 48}, out);
  TerminalModel model(100, 30);
  model.feed(out);
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ(model.cursor_row(), 2);
  EXPECT_EQ(model.cursor_column(), 58);

  // A change hides the cursor while it is written and shows it again at its cell.
  grid[0] = {U'Q', 0xFFFFFF, 0};
  out.clear();
  writer.frame(grid, 80, 25, CellPosition{0, 48}, out);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  model.feed(out);
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ(model.cursor_column(), 58);

  out.clear();
  writer.frame(grid, 80, 25, std::nullopt, out);
  EXPECT_EQ(out, "\x1b[?2026h\x1b[?25l\x1b[?2026l");
  model.feed(out);
  EXPECT_FALSE(model.cursor_visible());
}

// Random pictures and random changes in every colour form, on a screen larger than the grid:
// after each frame the terminal shows exactly the grid.
TEST(ScreenWriter, TheTerminalShowsEveryFrameExactly) {
  const char32_t glyphs[] = {U' ', U'A', U'░', U'▀', U'☺', U'\u00A0', U'é'};
  const std::uint32_t colours[] = {0x000000, 0xAA0000, 0x55FFFF, 0x123456, 0xFFFFFF, 0x808080};
  for (const ColourDepth depth :
       {ColourDepth::direct, ColourDepth::palette256, ColourDepth::basic16}) {
    std::mt19937 random(7);
    ScreenWriter writer(depth);
    TerminalModel model(82, 26);
    writer.place(82, 26, 1, 2);
    std::vector<TermCell> grid = blank_grid(80, 25);
    for (int frame = 0; frame < 60; ++frame) {
      const int changes = frame == 0 ? 2000 : static_cast<int>(random() % 200);
      for (int k = 0; k < changes; ++k) {
        TermCell& cell = grid[random() % grid.size()];
        cell = {glyphs[random() % 7], colours[random() % 6], colours[random() % 6]};
      }
      std::string out;
      writer.frame(grid, 80, 25, std::nullopt, out);
      model.feed(out);
      SCOPED_TRACE(::testing::Message()
                   << "depth " << static_cast<int>(depth) << " frame " << frame);
      ASSERT_TRUE(model.unknown().empty()) << model.unknown().front();
      expect_shows(model, grid, 80, 25, 1, 2, depth);
    }
  }
}

TEST(ScreenWriter, AFullWidthGridWrapsNowhere) {
  // Writing the last column leaves the cursor waiting to wrap; the writer moves on explicitly.
  ScreenWriter writer(ColourDepth::direct);
  writer.place(80, 25, 0, 0);
  std::vector<TermCell> grid = blank_grid(80, 25);
  for (auto& cell : grid) {
    cell.glyph = U'#';
  }
  std::string out;
  writer.frame(grid, 80, 25, std::nullopt, out);
  TerminalModel model(80, 25);
  model.feed(out);
  expect_shows(model, grid, 80, 25, 0, 0, ColourDepth::direct);
}

}  // namespace
}  // namespace host::term
