#include "pc/render.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/vga_data.h"

namespace pc {
namespace {

constexpr ModeGeometry kText = mode_geometry(DisplayMode::text_80x25);
constexpr int kCellWidth = kText.cell_width;
constexpr int kCellHeight = kText.cell_height;
// The VGA's text cursor: scan lines 13 and 14 of the 16-line cell.
constexpr int kCursorTop = 13;
constexpr int kCursorBottom = 14;

constexpr int kTile = Picture::kTileSize;

constexpr int kQuarter = Picture::kQuarterSize;
static_assert(kTile == 8, "convert_changes takes a tile's row as one eight-byte word");

// Marks the quarters of tiles that columns left..left+width-1 of rows top..top+height-1 touch.
void mark_tiles(Picture& p, int top, int height, int left, int width) {
  const int across = p.tiles_across();
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  for (int qy = top / kQuarter; qy <= bottom / kQuarter; ++qy) {
    for (int qx = left / kQuarter; qx <= right / kQuarter; ++qx) {
      p.changed_tiles[static_cast<std::size_t>(qy / 2 * across + qx / 2)] |=
          static_cast<std::uint8_t>(1u << (qy % 2 * 2 + qx % 2));
    }
  }
}

// Widens the changed spans of rows top..top+height-1 to cover columns left..left+width-1.
void mark_changed(Picture& p, int top, int height, int left, int width) {
  for (int y = top; y < top + height; ++y) {
    Picture::Span& span = p.changed[static_cast<std::size_t>(y)];
    if (span.left > span.right) {
      span = {left, left + width - 1};
    } else {
      span.left = std::min(span.left, left);
      span.right = std::max(span.right, left + width - 1);
    }
  }
  mark_tiles(p, top, height, left, width);
}

std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first and last byte (in memory order) in which two eight-byte words loaded by load8 differ.
int first_byte(std::uint64_t diff) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(diff) / 8;
  } else {
    return std::countl_zero(diff) / 8;
  }
}
int last_byte(std::uint64_t diff) {
  if constexpr (std::endian::native == std::endian::little) {
    return 7 - std::countl_zero(diff) / 8;
  } else {
    return 7 - std::countr_zero(diff) / 8;
  }
}

// The quarters of a tile (bit 0 left, bit 1 right) that eight pixels of one of its rows, loaded by
// load8, change where the bytes of diff are not zero.
unsigned quarters_of(std::uint64_t diff) {
  const std::uint64_t first_four =
      std::endian::native == std::endian::little ? 0x00000000FFFFFFFFull : 0xFFFFFFFF00000000ull;
  return ((diff & first_four) != 0 ? 1u : 0u) | ((diff & ~first_four) != 0 ? 2u : 0u);
}

// Converts the pixels of one row that differ from what was drawn, eight at a time (a tile's
// width), marks their quarters of tiles (those of the tiles' top half when quarter_row is 0, of
// the bottom half when 1) and returns the row's changed span. Rows of the indexed modes are whole
// multiples of 8.
Picture::Span convert_changes(const std::uint8_t* now, std::uint8_t* drawn, std::uint32_t* out,
                              const std::vector<std::uint32_t>& colours, std::size_t width,
                              std::uint8_t* tile_marks, int quarter_row) {
  Picture::Span span;
  for (std::size_t x = 0; x + 8 <= width; x += 8) {
    // Most of a row is as it was: 32 bytes are looked at in one go first.
    if (x % 32 == 0 && x + 32 <= width &&
        ((load8(drawn + x) ^ load8(now + x)) | (load8(drawn + x + 8) ^ load8(now + x + 8)) |
         (load8(drawn + x + 16) ^ load8(now + x + 16)) |
         (load8(drawn + x + 24) ^ load8(now + x + 24))) == 0) {
      x += 24;
      continue;
    }
    const std::uint64_t was = load8(drawn + x);
    const std::uint64_t is = load8(now + x);
    if (was == is) {
      continue;
    }
    std::memcpy(drawn + x, now + x, 8);
    for (std::size_t i = x; i < x + 8; ++i) {
      out[i] = colours[now[i]];
    }
    tile_marks[x / kTile] |= static_cast<std::uint8_t>(quarters_of(was ^ is) << (2 * quarter_row));
    if (span.left > span.right) {
      span.left = static_cast<int>(x) + first_byte(was ^ is);
    }
    span.right = static_cast<int>(x) + last_byte(was ^ is);
  }
  return span;
}

// The colours of the 16 colour numbers (any byte is taken by its low four bits).
std::vector<std::uint32_t> standard_colours(const Display& d) {
  std::vector<std::uint32_t> colours(256);
  for (int i = 0; i < 256; ++i) {
    colours[static_cast<std::size_t>(i)] = to_rgb(d.colour_of(i & 15));
  }
  return colours;
}

// One cell's look: its code and attribute, whether its blink shows the foreground, and whether
// the cursor is drawn in it.
std::uint32_t cell_look(const Cell& cell, bool blink_on, bool cursor_here) {
  const bool blink_hidden = (cell.attribute & 0x80) != 0 && !blink_on;
  return std::uint32_t{cell.code} | (std::uint32_t{cell.attribute} << 8) |
         (blink_hidden ? 1u << 16 : 0u) | (cursor_here ? 1u << 17 : 0u);
}

void draw_cell(const Cell& cell, std::uint32_t look, const std::uint32_t* colours, int row,
               int column, Picture& p) {
  const std::uint32_t background = colours[(cell.attribute >> 4) & 7];
  const std::uint32_t foreground =
      (look & (1u << 16)) != 0 ? background : colours[cell.attribute & 15];
  const bool cursor_here = (look & (1u << 17)) != 0;
  const bool line_graphic = cell.code >= 0xC0 && cell.code <= 0xDF;
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t bits = kFont8x16[cell.code * 16u + static_cast<unsigned>(y)];
    const bool cursor_line = cursor_here && y >= kCursorTop && y <= kCursorBottom;
    std::uint32_t* out = &p.pixels[static_cast<std::size_t>((row * kCellHeight + y) * p.width +
                                                            column * kCellWidth)];
    for (int x = 0; x < 8; ++x) {
      out[x] = cursor_line || (bits & (0x80 >> x)) != 0 ? foreground : background;
    }
    const bool ninth = cursor_line || (line_graphic && (bits & 1) != 0);
    out[8] = ninth ? foreground : background;
  }
}

void render_text(const Display& d, std::uint64_t refresh, Picture& p) {
  const bool blink_on = (refresh / 16) % 2 == 0;
  const bool cursor_on = d.cursor_visible && (refresh / 8) % 2 == 0;
  const std::vector<std::uint32_t> colours = standard_colours(d);
  Picture::Cache& cache = p.cache;
  if (!cache.valid || cache.colours != colours) {
    cache.cell_looks.assign(kTextRows * kTextColumns, ~0u);
    cache.colours = colours;
    cache.valid = true;
  }
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const Cell& cell = d.cell(row, column);
      const bool cursor_here = cursor_on && row == d.cursor_row && column == d.cursor_column;
      const std::uint32_t look = cell_look(cell, blink_on, cursor_here);
      std::uint32_t& drawn =
          cache.cell_looks[static_cast<std::size_t>(row * kTextColumns + column)];
      if (drawn != look) {
        draw_cell(cell, look, colours.data(), row, column, p);
        drawn = look;
        mark_changed(p, row * kCellHeight, kCellHeight, column * kCellWidth, kCellWidth);
      }
    }
  }
}

// Converts a picture of one byte a pixel through its colours: in full the first time, then only
// the span of each pixel row that differs from what the picture was drawn from.
// Whether any block of the given bytes may have changed.
bool may_have_changed(const std::vector<std::uint8_t>* blocks, std::size_t from, std::size_t to) {
  if (blocks == nullptr) {
    return true;
  }
  for (std::size_t block = from / kDisplayBlockBytes; block <= (to - 1) / kDisplayBlockBytes;
       ++block) {
    if (block >= blocks->size() || (*blocks)[block] != 0) {
      return true;
    }
  }
  return false;
}

// Asks for the memory that the written blocks' pixels are compared and converted in before any
// of it is used: a frame after it was last looked at it is seldom in the caches, and its rows lie
// far apart, so that misses taken one row at a time would each wait in turn.
void prefetch_written(const std::uint8_t* source, const std::uint8_t* drawn,
                      const std::uint32_t* pixels, std::size_t count,
                      const std::vector<std::uint8_t>& blocks) {
  constexpr std::size_t kLine = 64;
  const std::size_t end =
      std::min(blocks.size(), (count + kDisplayBlockBytes - 1) / kDisplayBlockBytes);
  for (std::size_t block = 0; block < end; ++block) {
    if (blocks[block] == 0) {
      continue;
    }
    const std::size_t at = block * kDisplayBlockBytes;
    for (std::size_t i = 0; i < kDisplayBlockBytes && at + i < count; i += kLine) {
      __builtin_prefetch(source + at + i);
      __builtin_prefetch(drawn + at + i, 1);
    }
    for (std::size_t i = 0; i < kDisplayBlockBytes && at + i < count;
         i += kLine / sizeof(std::uint32_t)) {
      __builtin_prefetch(pixels + at + i, 1);
    }
  }
}

void render_indexed(const std::uint8_t* source, const std::vector<std::uint32_t>& colours,
                    Picture& p, const std::vector<std::uint8_t>* changed_blocks) {
  Picture::Cache& cache = p.cache;
  const std::size_t count = p.pixels.size();
  const auto width = static_cast<std::size_t>(p.width);
  if (!cache.valid || cache.colours != colours) {
    cache.colours = colours;
    cache.valid = true;
    cache.colour_numbers.assign(source, source + count);
    for (std::size_t i = 0; i < count; ++i) {
      p.pixels[i] = colours[source[i]];
    }
    p.changed.assign(static_cast<std::size_t>(p.height), Picture::Span{0, p.width - 1});
    std::fill(p.changed_tiles.begin(), p.changed_tiles.end(), Picture::kWholeTile);
    return;
  }
  if (changed_blocks != nullptr) {
    prefetch_written(source, cache.colour_numbers.data(), p.pixels.data(), count, *changed_blocks);
  }
  const auto across = static_cast<std::size_t>(p.tiles_across());
  for (std::size_t row = 0; row < count; row += width) {
    const std::uint8_t* now = source + row;
    std::uint8_t* drawn = &cache.colour_numbers[row];
    const std::size_t y = row / width;
    std::uint8_t* tile_marks = &p.changed_tiles[y / kTile * across];
    const int quarter_row = static_cast<int>(y % kTile) / kQuarter;
    // Only the written blocks of the row are compared (lines across the picture write a block or
    // two of most rows; without marks every block counts as written): each run of them in one
    // go, from a tile's edge (blocks are whole multiples of a tile's width) to the next past it.
    Picture::Span& span = p.changed[y];
    std::size_t x = 0;
    while (x < width) {
      if (!may_have_changed(changed_blocks, row + x, row + x + 1)) {
        x = std::min(
            width, (row + x) / kDisplayBlockBytes * kDisplayBlockBytes + kDisplayBlockBytes - row);
        continue;
      }
      const std::size_t begin = x / kTile * kTile;
      std::size_t end = begin;
      while (end < width && may_have_changed(changed_blocks, row + end, row + end + 1)) {
        end = std::min(width, (row + end) / kDisplayBlockBytes * kDisplayBlockBytes +
                                  kDisplayBlockBytes - row);
      }
      end = std::min(width, (end + kTile - 1) / kTile * kTile);
      // (convert_changes compares as it goes: the bytes are read once)
      const Picture::Span part =
          convert_changes(now + begin, drawn + begin, &p.pixels[row + begin], colours, end - begin,
                          tile_marks + begin / kTile, quarter_row);
      if (part.left <= part.right) {
        const int offset = static_cast<int>(begin);
        span.left = span.left <= span.right ? span.left : part.left + offset;
        span.right = part.right + offset;
      }
      x = end;
    }
  }
}

std::vector<std::uint32_t> palette_colours(const Display& d) {
  std::vector<std::uint32_t> colours(256);
  for (int i = 0; i < 256; ++i) {
    colours[static_cast<std::size_t>(i)] = to_rgb(d.dac[static_cast<std::size_t>(i)]);
  }
  return colours;
}

}  // namespace

void render_into(const Display& display, std::uint64_t refresh_count, Picture& picture,
                 const std::vector<std::uint8_t>* changed_blocks) {
  const ModeGeometry geometry = mode_geometry(display.mode);
  picture.width = geometry.width;
  picture.height = geometry.height;
  const auto size = static_cast<std::size_t>(picture.width * picture.height);
  if (display.mode != picture.cache.mode || picture.pixels.size() != size) {
    picture.cache.valid = false;
    picture.cache.mode = display.mode;
  }
  picture.pixels.resize(size);
  picture.changed.assign(static_cast<std::size_t>(picture.height), Picture::Span{});
  picture.changed_tiles.assign(
      static_cast<std::size_t>(picture.tiles_across() * picture.tiles_down()), 0);
  switch (display.mode) {
    case DisplayMode::text_80x25:
      render_text(display, refresh_count, picture);
      break;
    case DisplayMode::graphics_640x200:
    case DisplayMode::graphics_640x480:
      render_indexed(display.pixels.data(), standard_colours(display), picture, changed_blocks);
      break;
    case DisplayMode::vga_320x200:
      render_indexed(display.vga_memory.data(), palette_colours(display), picture, changed_blocks);
      break;
  }
}

Picture render(const Display& display, std::uint64_t refresh_count) {
  Picture picture;
  render_into(display, refresh_count, picture);
  return picture;
}

}  // namespace pc
