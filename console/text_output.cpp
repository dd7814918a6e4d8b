// The text cursor, printing with its wrap, pending line end and scrolling, and reading a cell.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/detail/machine.h"
#include "pc/vga_data.h"

namespace console {
namespace {

// The graphics modes draw text in cells 8 pixels wide, 8 or 16 high, with the font of that height.
int cell_height(const Machine& m) { return screen_geometry(m).cell_height; }

// Draws a glyph as an opaque cell: glyph pixels in the text colour, the rest colour 0.
void draw_glyph_cell(Machine& m, int row, int column, std::uint8_t code) {
  const int height = cell_height(m);
  const std::uint8_t* glyph = height == 8 ? &pc::kFont8x8[code * 8u] : &pc::kFont8x16[code * 16u];
  const int top = (row - 1) * height;
  const int left = (column - 1) * 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = &m.display.pixel(left, top + y);
    for (int x = 0; x < 8; ++x) {
      line[x] = (glyph[y] & (0x80 >> x)) != 0 ? m.graphics_colour : 0;
    }
    m.display.mark_pixels(static_cast<std::size_t>((top + y) * pc::kPixelWidth + left), 8);
  }
}

void put_char(Machine& m, std::uint8_t code) {
  if (in_graphics(m)) {
    draw_glyph_cell(m, m.cursor_row, m.cursor_column, code);
  } else {
    m.display.cell(m.cursor_row - 1, m.cursor_column - 1) = pc::Cell{code, m.attribute};
  }
}

void scroll_up(Machine& m) {
  ++m.scroll_count;
  if (in_graphics(m)) {
    const int row_bytes = pc::kPixelWidth * cell_height(m);
    const int total = row_bytes * text_rows(m);
    auto& pixels = m.display.pixels;
    std::memmove(pixels.data(), pixels.data() + row_bytes,
                 static_cast<std::size_t>(total - row_bytes));
    std::fill_n(pixels.begin() + (total - row_bytes), row_bytes, std::uint8_t{0});
    m.display.mark_pixels(0, static_cast<std::size_t>(total));
    return;
  }
  auto& cells = m.display.cells;
  std::copy(cells.begin() + pc::kTextColumns, cells.end(), cells.begin());
  std::fill(cells.end() - pc::kTextColumns, cells.end(), pc::Cell{' ', m.attribute});
}

void check_position(const Machine& m, int row, int column) {
  if (row < 1 || row > text_rows(m) || column < 1 || column > pc::kTextColumns) {
    error_stop(5);
  }
}

}  // namespace

void line_end(Machine& m) {
  m.cursor_column = 1;
  if (m.cursor_row >= text_rows(m)) {
    m.cursor_row = text_rows(m);
    scroll_up(m);
  } else {
    ++m.cursor_row;
  }
}

void locate(std::optional<int> row, std::optional<int> column) {
  Machine& m = enter();
  const int new_row = row.value_or(m.cursor_row);
  const int new_column = column.value_or(m.cursor_column);
  check_position(m, new_row, new_column);
  m.cursor_row = new_row;
  m.cursor_column = new_column;
  m.pending_line_end = false;
}

void print_text(std::string_view text, LineEnd line_end_wanted) {
  Machine& m = enter();
  if (m.pending_line_end) {
    m.pending_line_end = false;
    line_end(m);
  }
  const auto length = static_cast<int>(text.size());
  if (length > 0 && length <= pc::kTextColumns && m.cursor_column + length - 1 > pc::kTextColumns) {
    line_end(m);
  }
  for (int i = 0; i < length; ++i) {
    put_char(m, static_cast<std::uint8_t>(text[i]));
    if (m.cursor_column < pc::kTextColumns) {
      ++m.cursor_column;
    } else if (m.cursor_row < text_rows(m)) {
      m.cursor_column = 1;
      ++m.cursor_row;
    } else if (i == length - 1) {
      // The bottom-right cell: the wrap waits for the next output, so nothing scrolls now.
      m.pending_line_end = true;
    } else {
      scroll_up(m);
      m.cursor_column = 1;
    }
  }
  if (line_end_wanted == LineEnd::yes) {
    if (m.pending_line_end) {
      m.pending_line_end = false;
      line_end(m);
    }
    line_end(m);
  }
}

int read_screen_char(int row, int column) {
  Machine& m = enter();
  check_position(m, row, column);
  if (!in_graphics(m)) {
    return m.display.cell(row - 1, column - 1).code;
  }
  // In graphics the cell is compared with the font: lit pixels against the glyph's bits.
  const int height = cell_height(m);
  const std::uint8_t* font = height == 8 ? pc::kFont8x8.data() : pc::kFont8x16.data();
  std::uint8_t bits[16] = {};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (m.display.pixel((column - 1) * 8 + x, (row - 1) * height + y) != 0) {
        bits[y] = static_cast<std::uint8_t>(bits[y] | (0x80 >> x));
      }
    }
  }
  for (int code = 0; code < 256; ++code) {
    if (std::memcmp(font + code * height, bits, static_cast<std::size_t>(height)) == 0) {
      return code;
    }
  }
  return 0;
}

}  // namespace console
