// What the terminal shows for a display: the text screen cell for cell (code page 437 glyphs,
// the display's own colours, blink as the VGA does it), and a graphics picture scaled by area for
// the block cells (block_cells.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "hosts/terminal/screen_writer.h"
#include "pc/display.h"
#include "pc/render.h"

namespace host::term {

// The 80x25 text screen at a display refresh: each cell's glyph in the display's colours, a
// blinking cell's foreground replaced by its background in the blink's off phase.
void text_cells(const pc::Display& display, std::uint64_t refresh_count,
                std::vector<TermCell>& cells);

// The text cursor's cell while the display shows the cursor.
std::optional<CellPosition> text_cursor(const pc::Display& display);

// The picture scaled by area to width x height pixels: each pixel the average of the part of the
// picture it covers, in exact integer arithmetic (rounded to nearest).
void scale_by_area(const pc::Picture& picture, int width, int height,
                   std::vector<std::uint32_t>& scaled);

// The same, again and again for one picture as it is rendered anew (the common Scaler with exact
// area weights and its kept sums across): only the rows of the quarters of tiles that the
// picture's change marks name are summed across again, for the output columns over them, and the
// scaled pixels over them worked out again (all of them for a new size, or a picture without
// tile marks), in as few rectangles as their rows give. Pictures that were rendered but not scaled
// (a frame the terminal had no time for) give their marks with `mark`, so that the next scaling
// takes them too.
class AreaScaler {
 public:
  const std::vector<std::uint32_t>& scale(const pc::Picture& picture, int width, int height);
  void mark(const pc::Picture& picture);
  // The areas of the scaled pixels that the last scaling worked out again.
  const std::vector<host::Rect>& changed() const { return changed_; }

 private:
  // The scaled pixels over the marked tiles, as rectangles into changed_.
  void find_changed(const pc::Picture& picture);

  host::Scaler scaler_;
  int width_ = 0;
  int height_ = 0;
  bool marked_all_ = false;          // a picture without tile marks was marked
  std::vector<std::uint8_t> marks_;  // tile marks of pictures marked since the last scaling
  std::vector<std::uint32_t> scaled_;
  std::vector<std::uint8_t> dirty_;  // the scaled pixels to work out again
  std::vector<host::Rect> open_;     // rectangles of dirty runs still growing down
  std::vector<host::Rect> runs_;
  std::vector<host::Rect> changed_;
};

}  // namespace host::term
