// The CPU's part of drawing the window: the picture's changed areas scaled into 32-bit pixels,
// with the overlay blended on top, whatever memory the pixels live in (the window's framebuffer
// or an image of the picture's box).
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/overlay.h"
#include "hosts/common/scaler.h"
#include "pc/render.h"

namespace host::sdl {

class Painter {
 public:
  // What one draw paints: areas of the picture, and the overlay where it changed.
  struct Plan {
    std::vector<host::Rect> areas;
    std::vector<host::OverlayPiece> pieces;
    bool overlay_changed = false;
    bool empty() const { return areas.empty() && !overlay_changed; }
  };

  // Prepares for the picture shown in box (the pixels' coordinates); true when that differs
  // from before, so that all of it must be painted.
  bool configure(host::ScaleMode mode, const pc::Picture& picture, const host::Rect& box) {
    return scaler_.configure(mode, picture.width, picture.height, box);
  }
  // What to paint: all of the picture when full, else what its change marks name; the overlay
  // as it is now (pieces in the pixels' coordinates), where it differs from what was painted.
  Plan plan(const pc::Picture& picture, bool full, std::vector<host::OverlayPiece> pieces) const;
  // Paints the plan into pixels (pixel (0, 0) of the box's coordinates, pitch pixels per row)
  // and gives the areas of pixels it wrote.
  std::vector<host::Rect> paint(const pc::Picture& picture, Plan& plan, std::uint32_t* pixels,
                                std::ptrdiff_t pitch);

 private:
  host::Scaler scaler_;
  std::vector<host::OverlayPiece> overlay_shown_;  // the overlay as the pixels show it
};

}  // namespace host::sdl
