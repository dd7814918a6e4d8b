// The video BIOS as call_interrupt reaches it (interrupt 10h): setting mode 13h or 03h, writing a
// string, and reading one colour register. The console's own record of the mode is not told of a
// switch made here, as on the PC, where the runtime never learns of it either.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/detail/display_access.h"
#include "pc/vga_data.h"

namespace console {
namespace {

// Mode 13h: 40x25 cells of 8x8 on the 320x200 picture.
constexpr pc::ModeGeometry kVga = pc::mode_geometry(pc::DisplayMode::vga_320x200);
constexpr int kVgaWidth = kVga.width;
constexpr int kVgaColumns = kVga.columns;
constexpr int kVgaRows = kVga.rows;

std::uint8_t high(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
std::uint8_t low(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }

void set_video_mode(Machine& m, std::uint8_t mode) {
  pc::Display& d = m.display;
  if (mode == 0x13) {
    d.mode = pc::DisplayMode::vga_320x200;
    std::fill(d.vga_memory.begin(), d.vga_memory.end(), std::uint8_t{0});
    d.mark_vga(0, d.vga_memory.size());
    pc::load_default_palette_256(d);
  } else if (mode == 0x03) {
    d.mode = pc::DisplayMode::text_80x25;
    std::fill(d.cells.begin(), d.cells.end(), pc::Cell{' ', 7});
    pc::load_standard_colours(d);
  } else {
    return;  // no program sets another mode this way
  }
  d.cursor_visible = false;
  d.cursor_row = 0;
  d.cursor_column = 0;
  m.bios_cursor_row = 0;
  m.bios_cursor_column = 0;
}

// Draws one 8x8 glyph as an opaque cell of mode 13h: glyph pixels in the colour, the rest 0.
void draw_vga_glyph(pc::Display& d, int row, int column, std::uint8_t code, std::uint8_t colour) {
  const std::uint8_t* glyph = &pc::kFont8x8[code * 8u];
  for (int y = 0; y < 8; ++y) {
    std::uint8_t* line =
        &d.vga_memory[static_cast<std::size_t>((row * 8 + y) * kVgaWidth + column * 8)];
    for (int x = 0; x < 8; ++x) {
      line[x] = (glyph[y] & (0x80 >> x)) != 0 ? colour : 0;
    }
    d.mark_vga(static_cast<std::size_t>((row * 8 + y) * kVgaWidth + column * 8), 8);
  }
}

// Moves the 40x25 picture up one cell row; the new bottom row is colour 0.
void scroll_vga(pc::Display& d) {
  const std::size_t row_bytes = kVgaWidth * kVga.cell_height;
  const std::size_t total = row_bytes * kVgaRows;
  std::memmove(d.vga_memory.data(), d.vga_memory.data() + row_bytes, total - row_bytes);
  std::fill_n(d.vga_memory.begin() + static_cast<std::ptrdiff_t>(total - row_bytes), row_bytes,
              std::uint8_t{0});
  d.mark_vga(0, total);
}

// AH = 13h in mode 13h: CX characters from ES:BP, drawn from cell (DH, DL) rightwards in colour
// BL, wrapping at the end of a row and scrolling the picture up past the last one. AL bit 0
// leaves the BIOS cursor behind the text; without it the cursor stays where it was. Only the
// 256-colour mode draws here, the one mode whose programs write strings this way.
void write_string(Machine& m) {
  const auto& r = m.registers;
  pc::Display& d = m.display;
  if (d.mode != pc::DisplayMode::vga_320x200) {
    return;
  }
  int row = high(r[kDx]);
  int column = low(r[kDx]);
  const std::uint8_t colour = low(r[kBx]);
  for (std::uint32_t i = 0; i < r[kCx]; ++i) {
    const std::uint8_t code = read_memory(m, linear_address(r[kEs], r[kBp] + i));
    if (row < kVgaRows && column < kVgaColumns) {
      draw_vga_glyph(d, row, column, code, colour);
    }
    if (++column >= kVgaColumns) {
      column = 0;
      if (++row == kVgaRows) {
        row = kVgaRows - 1;
        scroll_vga(d);
      }
    }
  }
  if ((low(r[kAx]) & 1) != 0) {
    m.bios_cursor_row = row;
    m.bios_cursor_column = column;
  }
}

// AX = 1015h: colour register BL; returns red in DH, green in CH, blue in CL.
void read_colour_register(Machine& m) {
  auto& r = m.registers;
  const pc::Rgb6 entry = m.display.dac[low(r[kBx])];
  r[kDx] = static_cast<std::uint16_t>((entry.red << 8) | low(r[kDx]));
  r[kCx] = static_cast<std::uint16_t>((entry.green << 8) | entry.blue);
}

void video_bios(Machine& m) {
  const std::uint16_t ax = m.registers[kAx];
  if (high(ax) == 0x00) {
    set_video_mode(m, low(ax));
  } else if (high(ax) == 0x13 && low(ax) <= 1) {
    write_string(m);
  } else if (ax == 0x1015) {
    read_colour_register(m);
  }
}

}  // namespace

void call_interrupt(int number) {
  Machine& m = enter();
  if (number < 0 || number > 255) {
    error_stop(5);
  }
  // Only the video services exist here; any other interrupt returns with the registers as they
  // were, which is what the block then holds.
  if (number == kVideoBiosInterrupt) {
    video_bios(m);
  }
}

}  // namespace console
