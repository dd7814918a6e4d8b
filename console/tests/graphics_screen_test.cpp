// The 16-colour modes: switching, colours and colour registers, text cells and scrolling.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/tests/run_calls.h"
#include "pc/render.h"
#include "testing/screen.h"

using console::testing::run_calls;
using ::testing::pixel_picture;
using ::testing::read_text;

namespace {

// The colours that colour numbers 0-15 show with the standard colour registers.
constexpr pc::Rgb6 kStandard[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// Colour c is plotted at column c of row 0, so one rendered row shows the whole palette, passed
// through the colour registers.
TEST(GraphicsModes, PictureShowsTheStandardColours) {
  for (int mode : {8, 12}) {
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&] {
      console::set_screen_mode(mode);
      for (int c = 0; c < 16; ++c) {
        console::plot_point(c, 0, c);
      }
    });
    const pc::Picture p = render(d, 0);
    EXPECT_EQ(p.height, mode == 8 ? 200 : 480);
    EXPECT_EQ(p.width, 640);
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(p.at(c, 0), pc::to_rgb(kStandard[c])) << "mode " << mode << " colour " << c;
    }
  }
}

TEST(GraphicsModes, SwitchClearsOnlyWhenTheModeChanges) {
  host::headless::HeadlessHost host;
  // The last switch blanks the picture, so what held before it is noted in these flags and checked
  // after the run.
  bool kept = false;
  bool home_in_white = false;
  const pc::Display d = run_calls(host, [&] {
    console::set_screen_mode(12);
    console::set_color(4);
    console::plot_point(5, 300, 9);
    // The last cell of the 80 by 30 grid: without the homing, the block printed below would not
    // appear at the top left.
    console::locate(30, 80);
    console::set_screen_mode(12);
    kept = console::machine().display.pixel(5, 300) == 9;
    // The same mode again still puts the cursor home and the colour back to white.
    console::print_text("\xDB");
    // Text cells are 8 by 16 in mode 12, so (0, 0) and (7, 15) are opposite corners of the first
    // cell. Colour 15 rather than 4 shows that the text colour was reset too.
    home_in_white = console::machine().display.pixel(0, 0) == 15 &&
                    console::machine().display.pixel(7, 15) == 15;
    console::set_screen_mode(8);
  });
  EXPECT_TRUE(kept);
  EXPECT_TRUE(home_in_white);
  EXPECT_EQ(d.mode, pc::DisplayMode::graphics_640x200);
  // Row 300 is outside the 640x200 picture, yet the switch has to clear it as well.
  EXPECT_EQ(d.pixel(5, 300), 0);
  EXPECT_EQ(d.pixel(0, 0), 0) << "the switch to 640x200 blanked the picture";
}

TEST(GraphicsModes, ColourRegisterWriteRecoloursAndASwitchUndoesIt) {
  const pc::Rgb6 dark_green{5, 30, 5};
  for (int next_mode : {0, 12, 8}) {
    host::headless::HeadlessHost host;
    pc::Rgb6 shown_after_write{};
    std::uint32_t rendered = 0;
    const pc::Display d = run_calls(host, [&] {
      // Starts in a mode other than next_mode, so that the later call is a real change of mode: 12
      // before 8, and 8 before 0 or 12.
      console::set_screen_mode(next_mode == 8 ? 12 : 8);
      console::draw_line(0, 0, 9, 9, 2, console::Shape::filled_box);
      // Port 3C8h selects the colour register; three writes to 3C9h then give its red, green and
      // blue.
      console::port_out(0x3C8, 2);
      console::port_out(0x3C9, 5);
      console::port_out(0x3C9, 30);
      console::port_out(0x3C9, 5);
      shown_after_write = console::machine().display.colour_of(2);
      // The box was drawn before the register was written, so pixel (3, 3) changes its shown
      // colour without being drawn again. Both values must be taken here, as the switch below
      // restores the standard colour.
      rendered = render(console::machine().display, 0).at(3, 3);
      console::set_screen_mode(next_mode);
    });
    EXPECT_EQ(shown_after_write, dark_green);
    EXPECT_EQ(rendered, pc::to_rgb(dark_green));
    EXPECT_EQ(d.colour_of(2), kStandard[2]) << "after switching to mode " << next_mode;
  }
}

TEST(GraphicsModes, RegisterWritesMoveOnToTheNextRegister) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::port_out(0x3C8, 0x104);  // low byte: register 4
    // The first three values fill register 4, and the next three go to register 5 with no new
    // write to 3C8h. Only six bits of a value count, so 64 + 6 is stored as 6.
    for (int v : {1, 2, 3, 4, 5, 64 + 6}) {
      console::port_out(0x3C9, v);
    }
  });
  EXPECT_EQ(d.dac[4], (pc::Rgb6{1, 2, 3}));
  EXPECT_EQ(d.dac[5], (pc::Rgb6{4, 5, 6}));
}

TEST(GraphicsModes, SetColorAndClearScreen) {
  host::headless::HeadlessHost host;
  int row_after_clear = 0;
  const pc::Display d = run_calls(host, [&] {
    console::set_screen_mode(8);
    // Fills the whole screen so that any pixel the clearing misses would show as colour 3.
    console::draw_line(0, 0, 639, 199, 3, console::Shape::filled_box);
    console::locate(5, 5);
    console::clear_screen();
    // Row and column packed into one number: the home position (1, 1) gives 101.
    row_after_clear = console::machine().cursor_row * 100 + console::machine().cursor_column;
    // Only the low four bits count: 29 becomes 13, the "D" in the picture below.
    console::set_color(16 + 13);
    console::print_text("\xDB");  // full block: the whole 8x8 cell in the text colour
  });
  EXPECT_EQ(row_after_clear, 101);
  // The ninth pixel is still 0, so the block is exactly one cell wide.
  EXPECT_EQ(pixel_picture(d, 0, 0, 9, 1), "DDDDDDDD.\n");
  EXPECT_EQ(d.pixel(639, 199), 0);
}

TEST(GraphicsModes, LocateRowsFollowTheTextGrid) {
  // The last row is 480 / 16 = 30 in mode 12 and 200 / 8 = 25 in mode 8; one row further stops the
  // program with code 5.
  for (auto [mode, row, code] :
       {std::array{12, 30, 0}, std::array{12, 31, 5}, std::array{8, 25, 0}, std::array{8, 26, 5}}) {
    host::headless::HeadlessHost host;
    const console::RunResult r = host.run([&] {
      console::set_screen_mode(mode);
      console::locate(row, 1);
      // Reached only if locate accepted the row; the exit code is then 0.
      console::end_program();
    });
    EXPECT_EQ(r.exit_code, code) << "mode " << mode << " row " << row;
  }
}

// The glyph's pixels take the text colour, the rest of the cell becomes colour 0, whatever was
// there before.
TEST(GraphicsText, OpaqueGlyphCellsInBothFonts) {
  struct Case {
    int mode;
    int height;
  };
  for (const Case& c : {Case{12, 16}, Case{8, 8}}) {
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&] {
      console::set_screen_mode(c.mode);
      // Reaches down to y 60, past the lowest pixel probed below, y 32 in mode 12.
      console::draw_line(0, 0, 639, 60, 9, console::Shape::filled_box);
      console::set_color(14);
      console::locate(2, 3);
      console::print_text("AB");
    });
    EXPECT_EQ(read_text(d, 2, 3, 2, 14), "AB") << "mode " << c.mode;
    // Columns 3 and 4 cover x 16 to 31, and row 2 covers y from height to 2 * height - 1. The four
    // probes touch the cells from outside, where the fill must survive.
    EXPECT_EQ(d.pixel(15, c.height), 9) << "left of the cells";
    EXPECT_EQ(d.pixel(32, c.height), 9) << "right of the cells";
    EXPECT_EQ(d.pixel(16, c.height - 1), 9) << "above the cells";
    EXPECT_EQ(d.pixel(16, 2 * c.height), 9) << "below the cells";
  }
}

TEST(GraphicsText, ScrollingMovesTheScreenUpByOneTextRow) {
  for (auto [mode, cell, rows] : {std::array{8, 8, 25}, std::array{12, 16, 30}}) {
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&] {
      console::set_screen_mode(mode);
      // The third pixel line of text row 2, which should end up at y 2: from y 10 in mode 8 and
      // from y 18 in mode 12.
      console::draw_line(0, cell + 2, 639, cell + 2, 5);
      console::draw_line(0, rows * cell - 1, 639, rows * cell - 1, 6);
      console::locate(rows, 1);
      // The block covers x 0 to 7 of the bottom line. Column 3 therefore follows the printed text
      // and column 100 the drawn line.
      console::print_text("\xDB", console::LineEnd::yes);  // the line end on the last row scrolls
    });
    const int bottom = rows * cell - 1;
    EXPECT_EQ(d.pixel(100, 2), 5) << "mode " << mode;
    EXPECT_EQ(d.pixel(100, cell + 2), 0);
    // In mode 8 the line goes from y 199 to 191, in mode 12 from 479 to 463.
    EXPECT_EQ(d.pixel(100, bottom - cell), 6) << "the bottom line moved up one text row";
    EXPECT_EQ(d.pixel(3, bottom - cell), 15) << "and the block printed in the last row with it";
    // Checks each pixel line of the new last row, 192 to 199 in mode 8, in both columns, so
    // neither the line nor the block may be left behind.
    for (int y = bottom - cell + 1; y <= bottom; ++y) {
      EXPECT_EQ(d.pixel(100, y), 0) << "new bottom row blank at " << y;
      EXPECT_EQ(d.pixel(3, y), 0);
    }
  }
}

}  // namespace
