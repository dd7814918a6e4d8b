// The cell reader that the program tests rely on: every glyph of both fonts reads back as its
// code in every graphics mode, from the display and from the rendered picture, and cells that
// show no single glyph never read as text.
#include "testing/screen.h"

#include <gtest/gtest.h>

#include "pc/vga_data.h"

namespace testing {
namespace {

using Kind = CellRead::Kind;

// Draws a glyph of the mode's font into a cell (0-based) in the colour, the rest colour 0.
void draw_glyph(pc::Display& d, int row, int column, int code, std::uint8_t colour) {
  const pc::ModeGeometry mode = pc::mode_geometry(d.mode);
  const std::uint8_t* glyph =
      mode.cell_height == 8 ? &pc::kFont8x8[code * 8u] : &pc::kFont8x16[code * 16u];
  for (int y = 0; y < mode.cell_height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t c = (glyph[y] & (0x80 >> x)) != 0 ? colour : 0;
      const int px = column * 8 + x;
      const int py = row * mode.cell_height + y;
      if (d.mode == pc::DisplayMode::vga_320x200) {
        d.vga_memory[static_cast<std::size_t>(py * mode.width + px)] = c;
      } else {
        d.pixel(px, py) = c;
      }
    }
  }
}

TEST(CellReader, EveryGlyphReadsBackAsItsCodeInEveryGraphicsMode) {
  for (const pc::DisplayMode mode :
       {pc::DisplayMode::graphics_640x200, pc::DisplayMode::graphics_640x480,
        pc::DisplayMode::vga_320x200}) {
    pc::Display d;
    d.mode = mode;
    mode == pc::DisplayMode::vga_320x200 ? pc::load_default_palette_256(d)
                                         : pc::load_standard_colours(d);
    const int columns = pc::mode_geometry(mode).columns;
    for (int code = 0; code < 256; ++code) {
      draw_glyph(d, code / columns, code % columns, code, 15);
    }
    const pc::Picture picture = render(d, 0);
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " code " << code);
      const int row = code / columns + 1;
      const int column = code % columns + 1;
      const bool blank = code == 0 || code == ' ' || code == 0xFF;
      const CellRead want =
          blank ? CellRead{} : CellRead{Kind::glyph, static_cast<std::uint8_t>(code), 15};
      EXPECT_EQ(read_cell(d, row, column), want);
      const CellRead shown = read_cell(picture, row, column);
      EXPECT_EQ(shown.kind, want.kind);
      EXPECT_EQ(shown.code, want.code);
      EXPECT_EQ(shown.colour, blank ? 0u : 0xFFFFFFu);
    }
  }
}

TEST(CellReader, CellsWithoutOneGlyphInOneColourAreNotText) {
  pc::Display d;
  d.mode = pc::DisplayMode::graphics_640x200;
  draw_glyph(d, 0, 0, 'A', 14);
  draw_glyph(d, 0, 1, 'B', 14);
  d.pixel(8, 0) = 3;  // one pixel of B's cell in another colour
  draw_glyph(d, 0, 2, 'C', 14);
  d.pixel(16, 0) = d.pixel(16, 0) == 0 ? 14 : 0;  // C with one pixel more or less
  draw_glyph(d, 0, 4, 'd', 2);
  EXPECT_EQ(read_cell(d, 1, 2).kind, Kind::mixed);
  EXPECT_EQ(read_cell(d, 1, 3), (CellRead{Kind::no_glyph, 0, 14}));
  EXPECT_EQ(read_text(d, 1, 1, 5), "A" + kNotText + kNotText + " d");
  EXPECT_EQ(read_text(d, 1, 1, 5, 14), "A" + kNotText + kNotText + " " + kNotText);
  EXPECT_EQ(coloured_text(d, 1), "{E}A" + kNotText + kNotText + " {2}d");
  EXPECT_EQ(screen_text(d), "A" + kNotText + kNotText + " d\n" + std::string(24, '\n'));
}

TEST(CellReader, TextModeCellsReadAsTheirCodes) {
  pc::Display d;
  d.cell(1, 0) = pc::Cell{'x', 0x1E};
  d.cell(1, 1) = pc::Cell{0xFF, 0x1E};
  d.cell(1, 2) = pc::Cell{0x84, 0x07};
  EXPECT_EQ(read_cell(d, 2, 1), (CellRead{Kind::glyph, 'x', 14}));
  EXPECT_EQ(screen_text(d), "\nx ä\n" + std::string(23, '\n'));
  EXPECT_EQ(row_text(d, 2), "x\u00A0ä" + std::string(77, ' ')) << "row_text keeps every code";
}

}  // namespace
}  // namespace testing
