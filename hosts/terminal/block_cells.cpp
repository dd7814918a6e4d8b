/*
 * Turns a picture into terminal cells, each a block character in two colours. The painter fits a
 * 4:3 frame into the terminal, has the picture scaled to one pixel per sub-cell and passes each
 * cell's pixels to the colour split, which yields a mask of sub-cells and two mean colours. The
 * mask becomes a character, or that of its complement with the colours exchanged. Cells are kept
 * between calls and redone where scaled pixels changed, so scaling must come before the changes
 * are read. A reverse path paints cells back into pixels through the same mask-to-glyph mapping.
 */
#include "hosts/terminal/block_cells.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "hosts/common/geometry.h"

namespace host::term {
namespace {

// The quadrant characters of Block Elements by mask (top left 1, top right 2, bottom left 4,
// bottom right 8).
constexpr char32_t kQuadrants[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                     U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};

// Octant masks that Unicode gives characters elsewhere rather than in the octant block; the 230
// octants (from U+1CD00) follow each other in the order of the other masks.
constexpr std::array<int, 26> kNotOctants = {0,   1,   2,   3,   5,   10,  15,  20,  40,
                                             63,  64,  80,  85,  90,  95,  128, 160, 165,
                                             170, 175, 192, 240, 245, 250, 252, 255};

// A mask missing from the list counts as an octant, so one above 255 would too; block_glyph cuts
// masks to the shape's bits before they get here.
bool is_octant(unsigned mask) {
  return std::find(kNotOctants.begin(), kNotOctants.end(), static_cast<int>(mask)) ==
         kNotOctants.end();
}

// Of the masks elsewhere, those in Block Elements: the quadrants' shapes, and the lower quarter
// and three quarters blocks. The rest (an eighth, the upper quarter and three quarters, the
// middle quarters) come from blocks that fewer fonts have; their other sub-cells are octants or
// in Block Elements.
std::optional<char32_t> octant_in_block_elements(unsigned mask) {
  // A quadrant in octants: each quadrant is two octants, one above the other.
  const auto quadrant_mask = [](unsigned q) {
    // Quadrant 1 (top left) becomes sub-cells 0 and 2, 0x05; quadrants 1 and 2 together, the top
    // half, become 0x0F.
    return (q & 1 ? 0x05u : 0) | (q & 2 ? 0x0Au : 0) | (q & 4 ? 0x50u : 0) | (q & 8 ? 0xA0u : 0);
  };
  for (unsigned q = 0; q < 16; ++q) {
    if (quadrant_mask(q) == mask) {
      return kQuadrants[q];
    }
  }
  // Bits 6 and 7 are the bottom row of four, bits 2 to 7 the lower three rows.
  if (mask == 0xC0) {
    return U'▂';
  }
  if (mask == 0xFC) {
    return U'▆';
  }
  // Masks 1, 2, 3, 20, 40, 63, 64 and 128 end here. Each one's complement does have a character,
  // which block_glyph relies on.
  return std::nullopt;
}

// The code point is the first of the block plus the number of octant masks below this one. Masks 0
// to 3 are elsewhere, so mask 4 is U+1CD00; 5 is elsewhere too, so mask 6 is U+1CD01. Valid only
// for masks that is_octant accepts.
char32_t octant(unsigned mask) {
  int rank = 0;
  for (unsigned m = 0; m < mask; ++m) {
    rank += is_octant(m) ? 1 : 0;
  }
  return static_cast<char32_t>(0x1CD00 + rank);
}

std::optional<char32_t> glyph_of(CellShape shape, unsigned mask) {
  switch (shape) {
    case CellShape::half:
      // Masks 2 and 3 give nothing, so block_glyph draws them as the complements 1 and 0: the
      // upper half block or a blank, with the colours exchanged.
      return mask == 0 ? U' ' : mask == 1 ? std::optional<char32_t>(U'▀') : std::nullopt;
    case CellShape::quadrants:
      return kQuadrants[mask & 15];
    case CellShape::sextants:
      if (mask == 0) {
        return U' ';
      }
      // 21 is bits 0, 2 and 4, the left column, and 42 the right one. Both halves are in Block
      // Elements and have no code point among the sextants.
      if (mask == 21) {
        return U'▌';
      }
      if (mask == 42) {
        return U'▐';
      }
      if (mask == 63) {
        return U'█';
      }
      // The sextants run on from mask 1 without gaps for 21 and 42, so each mask past one of those
      // moves down by one: 20 is U+1FB13, 22 is U+1FB14 and 62 is U+1FB3B.
      return static_cast<char32_t>(0x1FB00 + mask - 1 - (mask > 21 ? 1 : 0) - (mask > 42 ? 1 : 0));
    case CellShape::octants:
      if (is_octant(mask)) {
        return octant(mask);
      }
      return octant_in_block_elements(mask);
  }
  return std::nullopt;
}

}  // namespace

// Compares with the names that cell_shape_name gives, so the two cannot drift apart. The match is
// exact, case included; a new shape must be added to this list to be selectable.
std::optional<CellShape> parse_cell_shape(std::string_view name) {
  for (const CellShape shape :
       {CellShape::half, CellShape::quadrants, CellShape::sextants, CellShape::octants}) {
    if (name == cell_shape_name(shape)) {
      return shape;
    }
  }
  return std::nullopt;
}

std::string_view cell_shape_name(CellShape shape) {
  switch (shape) {
    case CellShape::half:
      return "half";
    case CellShape::quadrants:
      return "quadrants";
    case CellShape::sextants:
      return "sextants";
    case CellShape::octants:
      return "octants";
  }
  return "half";
}

// The product across x down is the number of mask bits. It may not exceed 8, the size of the
// channel array in two_colour_cell.
SubCells sub_cells(CellShape shape) {
  switch (shape) {
    case CellShape::half:
      return {1, 2};
    case CellShape::quadrants:
      return {2, 2};
    case CellShape::sextants:
      return {2, 3};
    case CellShape::octants:
      return {2, 4};
  }
  return {1, 2};
}

// Octant mask 1, for example, has no glyph here, so the character of 254 is drawn with the colours
// exchanged.
BlockGlyph block_glyph(CellShape shape, unsigned mask) {
  const SubCells sub = sub_cells(shape);
  const unsigned all = (1u << (sub.across * sub.down)) - 1;
  mask &= all;
  if (const auto glyph = glyph_of(shape, mask)) {
    return {*glyph, false};
  }
  return {glyph_of(shape, all & ~mask).value_or(U' '), true};
}

TermCell two_colour_cell(CellShape shape, const std::uint32_t* colours) {
  const SubCells sub = sub_cells(shape);
  const int n = sub.across * sub.down;
  // A cell of one colour has no split to look for and needs no glyph but a space.
  if (std::all_of(colours + 1, colours + n, [&](std::uint32_t c) { return c == colours[0]; })) {
    return {U' ', colours[0], colours[0]};
  }
  if (shape == CellShape::half) {
    return {U'▀', colours[0], colours[1]};
  }
  int channel[8][3];
  int total[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      channel[i][c] = static_cast<int>((colours[i] >> (16 - 8 * c)) & 0xFF);
      total[c] += channel[i][c];
    }
  }
  // Two groups with their means leave the least squared error where |S1|^2 / n1 + |S0|^2 / n0 is
  // largest (S the groups' sums); every split is tried, the last sub-cell always in group 0.
  // Compared as exact fractions, so the same colours always give the same cell.
  unsigned best_mask = 0;
  // As a fraction, -1/1 is below any real score, so the first split tried is always taken and
  // best_mask never stays 0.
  std::int64_t best_top = -1;
  std::int64_t best_bottom = 1;
  // Exchanging the groups leaves the error as it is, so fixing the last sub-cell halves the work:
  // 127 splits for octants, 7 for quadrants. Starting at 1 keeps both groups non-empty, and no
  // count below is zero.
  for (unsigned mask = 1; mask < (1u << (n - 1)); ++mask) {
    std::int64_t in[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < n - 1; ++i) {
      if ((mask >> i) & 1) {
        ++count;
        for (int c = 0; c < 3; ++c) {
          in[c] += channel[i][c];
        }
      }
    }
    std::int64_t in_square = 0;
    std::int64_t out_square = 0;
    for (int c = 0; c < 3; ++c) {
      in_square += in[c] * in[c];
      out_square += (total[c] - in[c]) * (total[c] - in[c]);
    }
    // The score over the common denominator. For quadrants black, black, black, white, mask 7
    // gives 585225 / 3 and mask 1 only 195075 / 3, so the three black ones are grouped and the
    // cell is '▛' in black on white.
    const std::int64_t top = in_square * (n - count) + out_square * count;
    const std::int64_t bottom = std::int64_t{count} * (n - count);
    // Cross-multiplying is valid because both denominators are positive. A tie keeps the lower
    // mask.
    if (top * best_bottom > best_top * bottom) {
      best_top = top;
      best_bottom = bottom;
      best_mask = mask;
    }
  }
  std::uint32_t mean[2] = {0, 0};
  for (int group = 0; group < 2; ++group) {
    int count = 0;
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
      if (static_cast<int>((best_mask >> i) & 1) == group) {
        ++count;
        for (int c = 0; c < 3; ++c) {
          sum[c] += channel[i][c];
        }
      }
    }
    for (int c = 0; c < 3; ++c) {
      // Adding half the count rounds to nearest: a sum of 5 over 2 sub-cells gives 3.
      mean[group] |= static_cast<std::uint32_t>((sum[c] + count / 2) / count) << (16 - 8 * c);
    }
  }
  // Colours that differ only above bit 23 pass the first test but have equal means, as those bits
  // are not read into the channels.
  if (mean[0] == mean[1]) {
    return {U' ', mean[0], mean[0]};
  }
  const BlockGlyph glyph = block_glyph(shape, best_mask);
  return glyph.swapped ? TermCell{glyph.glyph, mean[0], mean[1]}
                       : TermCell{glyph.glyph, mean[1], mean[0]};
}

// Rows are doubled for the fit and halved again after it. The halving rounds down, so an odd
// offset or height loses half a cell.
CellFrame cell_frame(int columns, int rows) {
  // In half-cell units, which are about square.
  const host::Rect frame = host::fit_4_by_3(columns, rows * 2);
  return {frame.x, frame.y / 2, frame.width, frame.height / 2};
}

const std::vector<TermCell>& BlockPainter::paint(const pc::Picture& picture, int columns, int rows,
                                                 CellShape shape) {
  const bool fresh = columns != columns_ || rows != rows_ || shape != shape_;
  // The black cells around the frame are written only here; later calls leave them alone.
  if (fresh) {
    columns_ = columns;
    rows_ = rows;
    shape_ = shape;
    cells_.assign(static_cast<std::size_t>(std::max(columns, 0)) *
                      static_cast<std::size_t>(std::max(rows, 0)),
                  TermCell{U' ', 0, 0});
  }
  const CellFrame frame = cell_frame(columns, rows);
  const SubCells sub = sub_cells(shape);
  const int width = frame.columns * sub.across;
  // Also fills the list that changed() returns, so it has to run before the loop over it.
  const std::vector<std::uint32_t>& scaled = scaler_.scale(picture, width, frame.rows * sub.down);
  const int n = sub.across * sub.down;
  colours_.resize(static_cast<std::size_t>(n));
  // The cells over the scaled pixels worked out again, each once.
  const auto frame_cells =
      static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows);
  // On a fresh start every frame cell is redone whatever the scaler reports: a wider terminal can
  // keep the same frame size, and then the scaler sees no change although the cells were just
  // blanked.
  dirty_.assign(frame_cells, fresh ? 1 : 0);
  if (!fresh) {
    for (const host::Rect& area : scaler_.changed()) {
      // The ends round up and the starts down, so partly covered cells are included: with 2
      // across, pixels 3 and 4 touch columns 1 and 2.
      const int column_end = (area.x + area.width + sub.across - 1) / sub.across;
      const int row_end = (area.y + area.height + sub.down - 1) / sub.down;
      for (int row = area.y / sub.down; row < row_end; ++row) {
        const int first = area.x / sub.across;
        std::fill_n(&dirty_[static_cast<std::size_t>(row * frame.columns + first)],
                    column_end - first, std::uint8_t{1});
      }
    }
  }
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      if (dirty_[static_cast<std::size_t>(row * frame.columns + column)] == 0) {
        continue;
      }
      for (int i = 0; i < n; ++i) {
        const int x = column * sub.across + i % sub.across;
        const int y = row * sub.down + i / sub.across;
        colours_[static_cast<std::size_t>(i)] = scaled[static_cast<std::size_t>(y * width + x)];
      }
      cells_[static_cast<std::size_t>((frame.top + row) * columns + frame.left + column)] =
          two_colour_cell(shape, colours_.data());
    }
  }
  return cells_;
}

// The painter lives only for this call, so its cells are copied out.
void block_cells(const pc::Picture& picture, int columns, int rows, CellShape shape,
                 std::vector<TermCell>& cells) {
  BlockPainter painter;
  cells = painter.paint(picture, columns, rows, shape);
}

std::vector<std::uint32_t> cells_as_pixels(const std::vector<TermCell>& cells, int columns,
                                           int rows, int across, int down) {
  // Which sub-cells each glyph fills, in the shape it belongs to.
  struct Fill {
    SubCells sub;
    unsigned mask;
  };
  std::unordered_map<char32_t, Fill> fills;
  // Shapes share characters such as '▌'. The later, coarser entry replaces the earlier one but
  // covers the same part of the cell.
  for (const CellShape shape :
       {CellShape::octants, CellShape::sextants, CellShape::quadrants, CellShape::half}) {
    const SubCells sub = sub_cells(shape);
    for (unsigned mask = 0; mask < (1u << (sub.across * sub.down)); ++mask) {
      const BlockGlyph glyph = block_glyph(shape, mask);
      if (glyph.glyph != U' ') {
        // A swapped glyph fills the sub-cells outside the mask. The high bits that ~ sets are
        // never looked at. Spaces are left out, so they paint as background, like any unknown
        // glyph.
        fills[glyph.glyph] = {sub, glyph.swapped ? ~mask : mask};
      }
    }
  }
  const int width = columns * across;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(rows * down));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const TermCell& cell = cells[static_cast<std::size_t>(row * columns + column)];
      const auto found = fills.find(cell.glyph);
      for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
          bool ink = false;
          if (found != fills.end()) {
            const SubCells sub = found->second.sub;
            // Scales the pixel's place to a sub-cell number: in an octant cell of 8 x 16 pixels, x
            // 6 and y 5 fall in column 1 of row 1, which is bit 3.
            const int bit = y * sub.down / down * sub.across + x * sub.across / across;
            ink = ((found->second.mask >> bit) & 1) != 0;
          }
          pixels[static_cast<std::size_t>((row * down + y) * width + column * across + x)] =
              ink ? cell.foreground : cell.background;
        }
      }
    }
  }
  return pixels;
}

}  // namespace host::term
