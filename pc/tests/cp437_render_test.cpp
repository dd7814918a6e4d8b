// The code page table and the picture the display shows.
#include <gtest/gtest.h>

#include <random>

#include "pc/cp437.h"
#include "pc/display.h"
#include "pc/render.h"
#include "pc/vga_data.h"

namespace pc {
namespace {

TEST(Cp437, LiteralsBecomeTheCodePageBytes) {
  EXPECT_EQ(std::string_view("ä"_cp), "\x84");
  EXPECT_EQ(std::string_view("°"_cp), "\xF8");
  EXPECT_EQ(std::string_view("─│∙·░"_cp), "\xC4\xB3\xF9\xFA\xB0");
  // The expected text is split after \xE1 because the "e" that follows is itself a hex digit and
  // would be read as part of the escape.
  EXPECT_EQ(std::string_view("Grüße\r"_cp),
            "Gr\x81\xE1"
            "e\r");
  // Each of these glyphs takes three bytes in UTF-8 but one in the code page, so the size is 4,
  // not 12.
  EXPECT_EQ(("☺♦☼⌂"_cp).size(), 4u);
}

// Passes only if no two bytes share a glyph, since the way back could then return just one of
// them.
TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    // Built by count, not from a C string, so that byte 0 gives a string of length 1 too.
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(to_cp437(from_cp437(one)), one) << byte;
  }
}

// 0, 21, 42 and 63 divide the DAC range into thirds and scale without a remainder: 21 * 255 / 63 =
// 85. The + 31 that dac_to_8bit adds for rounding stays below one whole step here.
TEST(Render, DacIntensitiesScaleToEightBits) {
  EXPECT_EQ(dac_to_8bit(0), 0);
  EXPECT_EQ(dac_to_8bit(21), 85);
  EXPECT_EQ(dac_to_8bit(42), 170);
  EXPECT_EQ(dac_to_8bit(63), 255);
}

// Every pixel that differs between two pictures of the same size lies in its row's changed span
// and in a changed quarter of a tile; in graphics modes, whose changes are found by comparing,
// every marked quarter holds a changed pixel too.
void expect_changes_marked(const Picture& before, const Picture& after, int step,
                           bool marks_exact = false) {
  // Pictures of different sizes have no pixels to pair up. This covers the first rendering into an
  // empty picture and the one after a switch to a mode of another size.
  if (before.width != after.width || before.height != after.height) {
    return;
  }
  // A failed ASSERT leaves only this helper, but it does so before the loops index the marks with
  // sizes that do not fit.
  ASSERT_EQ(after.changed.size(), static_cast<std::size_t>(after.height));
  ASSERT_EQ(after.changed_tiles.size(),
            static_cast<std::size_t>(after.tiles_across() * after.tiles_down()));
  // Collects the marks that the pixels themselves call for, in the layout of changed_tiles, so
  // that the two can be compared as a whole at the end.
  std::vector<std::uint8_t> seen(after.changed_tiles.size(), 0);
  for (int y = 0; y < after.height; ++y) {
    const Picture::Span span = after.changed[static_cast<std::size_t>(y)];
    for (int x = 0; x < after.width; ++x) {
      if (before.at(x, y) != after.at(x, y)) {
        ASSERT_TRUE(x >= span.left && x <= span.right)
            << "step " << step << ": (" << x << ", " << y << ") changed outside its span";
        const int tx = x / Picture::kTileSize;
        const int ty = y / Picture::kTileSize;
        ASSERT_TRUE(after.tile_changed(tx, ty))
            << "step " << step << ": (" << x << ", " << y << ") changed in an unmarked tile";
        const int qx = x / Picture::kQuarterSize;
        const int qy = y / Picture::kQuarterSize;
        ASSERT_TRUE(after.quarter_changed(qx, qy))
            << "step " << step << ": (" << x << ", " << y << ") changed in an unmarked quarter";
        // For example, pixel (13, 6) lies in tile (1, 0) and quarter (3, 1), which gives bit 1 * 2
        // + 1 = 3, the bottom right quarter.
        seen[static_cast<std::size_t>(ty * after.tiles_across() + tx)] |=
            static_cast<std::uint8_t>(1u << (qy % 2 * 2 + qx % 2));
      }
    }
  }
  // The loop above finds missing marks; this comparison finds surplus ones. Callers ask for it
  // only where a mark must mean a visible change.
  if (marks_exact) {
    EXPECT_EQ(seen, after.changed_tiles)
        << "step " << step << ": a quarter of a tile marked without change";
  }
}

class RenderText : public ::testing::Test {
 protected:
  // The RGB values the tests below expect, such as 0xFFFF55 for colour 14, rest on these colours
  // being loaded first.
  void SetUp() override { load_standard_colours(display_); }
  Display display_;
};

TEST_F(RenderText, CellsAreNineByNineteenWithTheNinthColumnRule) {
  // cell takes the row first, then the column. The attribute's low four bits choose the foreground
  // (0xE, yellow), the bits above them the background (1, blue).
  display_.cell(0, 0) = {0xC4, 0x1E};  // "─": yellow on blue, line graphic
  display_.cell(0, 1) = {'A', 0x1E};
  const Picture p = render(display_, 0);
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  const std::uint32_t yellow = 0xFFFF55;
  const std::uint32_t blue = 0x0000AA;
  for (int y = 0; y < 16; ++y) {
    // The font holds 16 bytes per glyph, one per scan line. Bit 0 is the eighth column, which a
    // line graphic repeats at x = 8 so that horizontal lines join up between cells.
    const std::uint8_t bits = kFont8x16[0xC4 * 16 + y];
    EXPECT_EQ(p.at(8, y), (bits & 1) ? yellow : blue) << "ninth column repeats the eighth";
    // The second cell starts at x = 9; bit 0x80 is its leftmost column, and its ninth column is x
    // = 17.
    const std::uint8_t a = kFont8x16['A' * 16 + y];
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(p.at(9 + x, y), (a & (0x80 >> x)) ? yellow : blue);
    }
    EXPECT_EQ(p.at(17, y), blue) << "ninth column of a letter stays blank";
  }
}

TEST_F(RenderText, BlinkingCellsShowTheirBackgroundHalfTheTime) {
  // In 0x84 the top bit asks for blinking and the low four bits give red. The full block covers
  // the sampled pixel, so that pixel shows the foreground or the background and nothing else.
  display_.cell(5, 5) = {0xDB, 0x84};  // full block, blinking red on black
  const auto centre = [this](std::uint64_t refresh) {
    return render(display_, refresh).at(5 * 9 + 4, 5 * 16 + 8);
  };
  // Refreshes 15 and 16 stand on either side of the first switch, and 32 begins the next visible
  // phase.
  EXPECT_EQ(centre(0), 0xAA0000u);
  EXPECT_EQ(centre(15), 0xAA0000u);
  EXPECT_EQ(centre(16), 0x000000u);
  EXPECT_EQ(centre(32), 0xAA0000u);
}

// Row 2 starts at y = 32 and column 3 at x = 27, so the cell runs to x = 35. The checks take its
// first and ninth columns, the line just above the cursor, and refresh 8, where the hidden phase
// begins.
TEST_F(RenderText, CursorBlinksTwiceAsFastOnScanLinesThirteenAndFourteen) {
  display_.cursor_visible = true;
  display_.cursor_row = 2;
  display_.cursor_column = 3;
  const Picture on = render(display_, 0);
  const Picture off = render(display_, 8);
  EXPECT_EQ(on.at(27, 32 + 13), 0xAAAAAAu);
  EXPECT_EQ(on.at(35, 32 + 14), 0xAAAAAAu);
  EXPECT_EQ(on.at(27, 32 + 12), 0u);
  EXPECT_EQ(off.at(27, 32 + 13), 0u);
}

TEST_F(RenderText, RenderingAgainIntoTheSamePictureGivesWhatAFreshRenderGives) {
  // The fixed seed makes a failing step come back the same on every run.
  std::mt19937 random(7);
  Picture reused;
  for (int step = 0; step < 300; ++step) {
    for (int change = 0; change < 40; ++change) {
      Cell& cell = display_.cells[random() % display_.cells.size()];
      cell = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
    }
    // Changes a colour without touching a cell, so comparing characters and attributes alone would
    // leave old pixels standing.
    if (step % 50 == 25) {
      display_.dac[display_.palette_map[random() % 16]] = {static_cast<std::uint8_t>(random() % 64),
                                                           9, 9};
    }
    // Draws another mode into the same picture, which changes its size and what it was last drawn
    // from. The text rendering that follows must not rely on the earlier text cache.
    if (step % 100 == 60) {
      display_.mode = DisplayMode::graphics_640x480;
      render_into(display_, 0, reused);
      display_.mode = DisplayMode::text_80x25;
    }
    display_.cursor_visible = step % 3 != 0;
    display_.cursor_row = static_cast<int>(random() % kTextRows);
    display_.cursor_column = static_cast<int>(random() % kTextColumns);
    // Five refreshes per step carry the run through the text and cursor blink phases, so cells
    // change their look without being written.
    const auto refresh = static_cast<std::uint64_t>(step * 5);
    // The copy must be taken before render_into, which overwrites the picture in place.
    const Picture before = reused;
    render_into(display_, refresh, reused);
    // Checks for missing marks only; in text mode a marked quarter need not hold a changed pixel.
    expect_changes_marked(before, reused, step);
    ASSERT_EQ(reused.pixels, render(display_, refresh).pixels) << "step " << step;
  }
}

TEST(RenderPlanar, RenderingAgainIntoTheSamePictureShowsEveryPixelsColour) {
  Display display;
  load_standard_colours(display);
  std::mt19937 random(11);
  Picture reused;
  for (int step = 0; step < 200; ++step) {
    // The switch at step 100 goes from 480 rows to 200 with the picture kept, so the new mode
    // starts from storage of another size.
    const DisplayMode mode =
        step < 100 ? DisplayMode::graphics_640x480 : DisplayMode::graphics_640x200;
    display.mode = mode;
    const int height = step < 100 ? 480 : 200;
    for (int change = 0; change < 30; ++change) {
      const auto x = static_cast<int>(random() % kPixelWidth);
      const auto y = static_cast<int>(random() % static_cast<unsigned>(height));
      display.pixel(x, y) = static_cast<std::uint8_t>(random() % 16);
    }
    // Alters the DAC entry behind colour number 2 while the pixel memory keeps its numbers, so
    // pixels that were not written must be redrawn too.
    if (step % 40 == 20) {
      display.dac[display.palette_map[2]] = {5, 30, 5};
    }
    if (step % 70 == 35) {
      display.mode = DisplayMode::text_80x25;
      render_into(display, 0, reused);
      display.mode = mode;
    }
    const Picture before = reused;
    render_into(display, 0, reused);
    // the 16 colours differ, so outside full redraws a marked tile shows a changed colour
    const bool full_redraw = step % 40 == 20 || step % 70 == 35;
    expect_changes_marked(before, reused, step, !full_redraw);
    // Worked out from the pixel memory and not by render, so a mistake common to render and
    // render_into would still show. In the 200-row mode only the first 640 * 200 entries count.
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(kPixelWidth * height));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expected[i] = to_rgb(display.colour_of(display.pixels[i]));
    }
    ASSERT_EQ(reused.pixels, expected) << "step " << step;
  }
}

TEST(RenderVga, RenderingAgainIntoTheSamePictureShowsEveryPixelsPaletteEntry) {
  Display display;
  load_default_palette_256(display);
  display.mode = DisplayMode::vga_320x200;
  std::mt19937 random(13);
  Picture reused;
  for (int step = 0; step < 100; ++step) {
    for (int change = 0; change < 50; ++change) {
      display.vga_memory[random() % 64000] = static_cast<std::uint8_t>(random());
    }
    // The blue part is 15, 45 and 11 at steps 15, 45 and 75, so each time entry 255 really takes a
    // new colour.
    if (step % 30 == 15) {
      display.dac[255] = {63, 0, static_cast<std::uint8_t>(step % 64)};
    }
    const Picture before = reused;
    render_into(display, 0, reused);
    // No exact marks are asked for: two of the 256 palette entries may hold the same colour, and a
    // changed byte then need not change its pixel.
    expect_changes_marked(before, reused, step);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(reused.at(x, y), to_rgb(display.dac[display.vga_memory[y * 320 + x]]))
            << "step " << step << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// A host that renders from the marks of written memory looks at the written blocks only: runs of
// them at the start, the middle and the end of rows, writes that change nothing, and whole
// stretches of rows, in each indexed mode, give the picture a fresh rendering gives, with every
// change marked exactly.
TEST(RenderWrittenBlocks, OnlyTheWrittenBlocksAreLookedAtAndTheyGiveTheWholePicture) {
  for (const DisplayMode mode :
       {DisplayMode::graphics_640x480, DisplayMode::graphics_640x200, DisplayMode::vga_320x200}) {
    Display display;
    load_standard_colours(display);
    load_default_palette_256(display);
    display.mode = mode;
    const bool vga = mode == DisplayMode::vga_320x200;
    const int width = vga ? 320 : kPixelWidth;
    const int height = mode == DisplayMode::graphics_640x480 ? 480 : 200;
    // Memory and its marks must be chosen as a pair, since render_into looks at the marks of the
    // memory the mode shows.
    std::vector<std::uint8_t>& memory = vga ? display.vga_memory : display.pixels;
    std::vector<std::uint8_t>& written = vga ? display.vga_written : display.pixels_written;
    // Marks the block even when the value stays the same, as the marks tell of writes, not of
    // changes.
    const auto write = [&](std::size_t offset, std::uint8_t value) {
      memory[offset] = value;
      Display::mark(written, offset, 1);
    };
    std::mt19937 random(17);
    Picture reused;
    for (int step = 0; step < 60; ++step) {
      for (int change = 0; change < 40; ++change) {
        const auto y = static_cast<std::size_t>(random() % static_cast<unsigned>(height));
        // By turns the first column, the last column and a random one, to reach blocks at both
        // ends of a row.
        const std::size_t x = step % 3 == 0   ? 0
                              : step % 3 == 1 ? static_cast<std::size_t>(width - 1)
                                              : random() % static_cast<unsigned>(width);
        const std::size_t offset = y * static_cast<std::size_t>(width) + x;
        // Every fourth write puts back what is there: a written block without a change.
        write(offset, change % 4 == 0 ? memory[offset] : static_cast<std::uint8_t>(random() % 16));
      }
      // Fills rows 30 to 34 with 10, 14 and 2 at steps 10, 30 and 50, so each stretch differs from
      // the one before.
      if (step % 20 == 10) {  // a stretch of whole rows
        for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 5; ++i) {
          write(static_cast<std::size_t>(width) * 30 + i, static_cast<std::uint8_t>(step % 16));
        }
      }
      const Picture before = reused;
      render_into(display, 0, reused, &written);
      // Cleared only after the rendering has used them. Left standing, old marks would have blocks
      // compared again and could hide a write that was not marked.
      std::fill(written.begin(), written.end(), std::uint8_t{0});
      // The exact check relies on different values showing different colours; the values written
      // here stay below 16.
      expect_changes_marked(before, reused, step, step > 0);
      // The fresh rendering gets no marks and so reads the whole memory; a changed block that was
      // skipped above would show as a difference.
      ASSERT_EQ(reused.pixels, render(display, 0).pixels) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace pc
