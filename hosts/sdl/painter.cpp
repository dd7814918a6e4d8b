#include "hosts/sdl/painter.h"

#include <utility>

namespace host::sdl {

Painter::Plan Painter::plan(const pc::Picture& picture, bool full,
                            std::vector<host::OverlayPiece> pieces) const {
  Plan plan;
  // Where a tile covers many output pixels (at least four times its own), its quarters' closer
  // areas save more pixels to scale and to put than their more rects cost; at smaller sizes whole
  // tiles are cheaper.
  const host::Rect& box = scaler_.box();
  const bool quarters =
      static_cast<long long>(box.width) * box.height >= 4LL * picture.width * picture.height;
  plan.areas = full       ? std::vector<host::Rect>{{0, 0, picture.width, picture.height}}
               : quarters ? host::changed_quarter_areas(picture)
                          : host::changed_tile_areas(picture);
  plan.overlay_changed = full || pieces != overlay_shown_;
  plan.pieces = std::move(pieces);
  return plan;
}

std::vector<host::Rect> Painter::paint(const pc::Picture& picture, Plan& plan,
                                       std::uint32_t* pixels, std::ptrdiff_t pitch) {
  std::vector<host::Rect> painted;
  for (const host::Rect& area : plan.areas) {
    const host::Rect out = scaler_.output_area(area);
    if (out.width > 0 && out.height > 0) {
      scaler_.scale(picture, out, pixels, pitch);
      host::blend_overlay(plan.pieces, out, pixels, pitch);
      painted.push_back(out);
    }
  }
  if (plan.overlay_changed) {
    // What the overlay covered before and covers now is drawn from the picture anew, with the
    // overlay as it is now on top.
    const host::Rect& box = scaler_.box();
    for (const auto* layer : {&overlay_shown_, &plan.pieces}) {
      for (const host::OverlayPiece& piece : *layer) {
        const host::Rect out = host::intersection(piece.area, box);
        if (out.width > 0 && out.height > 0) {
          scaler_.scale(picture, out, pixels, pitch);
          painted.push_back(out);
        }
      }
    }
    host::blend_overlay(plan.pieces, box, pixels, pitch);
    overlay_shown_ = std::move(plan.pieces);
  }
  return painted;
}

}  // namespace host::sdl
