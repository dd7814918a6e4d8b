// What the terminal shows for a display: the text screen cell for cell (code page 437 glyphs,
// the display's own colours, blink as the VGA does it), or a graphics picture as half blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/terminal/screen_writer.h"
#include "pc/display.h"
#include "pc/render.h"

namespace console {

// The 80x25 text screen at a display refresh: each cell's glyph in the display's colours, a
// blinking cell's foreground replaced by its background in the blink's off phase.
void text_cells(const Display& display, std::uint64_t refresh_count, std::vector<TermCell>& cells);

// The text cursor's cell while the display shows the cursor.
std::optional<CellPosition> text_cursor(const Display& display);

// The picture scaled by area to width x height pixels: each pixel the average of the part of the
// picture it covers, in exact integer arithmetic (rounded to nearest).
void scale_by_area(const Picture& picture, int width, int height,
                   std::vector<std::uint32_t>& scaled);

// The same, again and again for one picture as it is rendered anew: only the pixels that cover a
// tile the picture's change marks name are worked out again (all of them for a new size, or a
// picture without tile marks).
class AreaScaler {
 public:
  const std::vector<std::uint32_t>& scale(const Picture& picture, int width, int height);

 private:
  struct Share {
    int source = 0;
    std::int64_t weight = 0;
  };
  void scale_row(const Picture& picture, int y, int first_x, int last_x);

  int source_width_ = 0;
  int source_height_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::vector<Share>> across_;
  std::vector<std::vector<Share>> down_;
  std::vector<std::int64_t> sums_;
  std::vector<std::uint32_t> scaled_;
};

// A terminal of columns x rows showing the picture in half blocks ("▀" with the upper pixel as
// foreground and the lower as background, so two square pixels a cell when cells are about twice
// as tall as wide), scaled by area to the largest 4:3 area, centred, black around it.
void half_block_cells(const Picture& picture, int columns, int rows, std::vector<TermCell>& cells);
// The same with a scaler kept from frame to frame, so that only what changed is scaled again.
void half_block_cells(const Picture& picture, int columns, int rows, AreaScaler& scaler,
                      std::vector<TermCell>& cells);

}  // namespace console
