// Graphics pictures in block characters: each terminal cell split into sub-cells (half blocks,
// quadrants, sextants or octants), painted in the two colours that keep most of the picture's
// detail in that cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/terminal/cells.h"
#include "hosts/terminal/screen_writer.h"
#include "pc/render.h"

namespace host::term {

// How a cell is split: 1x2 half blocks (Block Elements, in every font), 2x2 quadrants (Block
// Elements), 2x3 sextants (Symbols for Legacy Computing) or 2x4 octants (its supplement, in few
// fonts yet).
enum class CellShape : std::uint8_t { half, quadrants, sextants, octants };

std::optional<CellShape> parse_cell_shape(std::string_view name);
std::string_view cell_shape_name(CellShape shape);

struct SubCells {
  int across = 1;
  int down = 2;
};
SubCells sub_cells(CellShape shape);

// The character that shows the sub-cells of mask (bit n for sub-cell n, row by row from the
// top left) in the foreground colour and the others in the background colour, and whether the
// two colours must be swapped because the character drawn is that of the other sub-cells. Every
// mask below 2^(across x down) has one; the characters are all from Block Elements or the shape's
// own block, never a few rarer ones that fonts lack.
struct BlockGlyph {
  char32_t glyph = U' ';
  bool swapped = false;
};
BlockGlyph block_glyph(CellShape shape, unsigned mask);

// The cell for the sub-cell colours (row by row): the two colours, each the mean of the sub-cells
// it paints, that leave the least squared error over the cell; a blank cell where all are one
// colour. Half blocks are "▀" with the upper colour as foreground and the lower as background.
TermCell two_colour_cell(CellShape shape, const std::uint32_t* colours);

// Where the cells of a picture go in a terminal of columns x rows: the largest 4:3 area of whole
// cells (cells are about twice as tall as wide), centred.
struct CellFrame {
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
};
CellFrame cell_frame(int columns, int rows);

// A picture in block cells, again and again as it is rendered anew: only the cells over changed
// tiles are worked out again.
class BlockPainter {
 public:
  // A terminal of columns x rows showing the picture, black around the 4:3 area.
  const std::vector<TermCell>& paint(const pc::Picture& picture, int columns, int rows,
                                     CellShape shape);
  // A picture rendered but not painted: its changes are painted with the next.
  void mark(const pc::Picture& picture) { scaler_.mark(picture); }

 private:
  AreaScaler scaler_;
  int columns_ = 0;
  int rows_ = 0;
  CellShape shape_ = CellShape::half;
  std::vector<TermCell> cells_;
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint8_t> dirty_;  // the frame's cells to work out again
};

// The same once: a picture in a terminal of columns x rows.
void block_cells(const pc::Picture& picture, int columns, int rows, CellShape shape,
                 std::vector<TermCell>& cells);
inline void half_block_cells(const pc::Picture& picture, int columns, int rows,
                             std::vector<TermCell>& cells) {
  block_cells(picture, columns, rows, CellShape::half, cells);
}

// The cells painted back as pixels, each cell across x down pixels in its two colours by the
// sub-cells its glyph fills (for comparing the shapes with the picture itself).
std::vector<std::uint32_t> cells_as_pixels(const std::vector<TermCell>& cells, int columns,
                                           int rows, int across, int down);

}  // namespace host::term
