// Where the window's picture is drawn: by the CPU into an X11 shared-memory image or the window's
// framebuffer, or through a GPU renderer. Each takes the native picture with its change marks and
// scales it in the chosen mode.
#pragma once

#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/overlay.h"
#include "pc/render.h"

namespace host::sdl {

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Shows the picture scaled in the mode, with black around it: only what its change marks name
  // unless full. False when nothing could be drawn (the next draw must then be full).
  virtual bool draw(const pc::Picture& picture, host::ScaleMode mode, bool full) = 0;
  // The renderer lost its textures (a GPU reset); the next draw starts afresh.
  virtual void lost() {}
  // The layer drawn over the picture at each draw, never into it (nullptr for none).
  void set_overlay(const host::Overlay* overlay) { overlay_ = overlay; }

 protected:
  // The overlay's pieces now, for a picture shown in box.
  std::vector<host::OverlayPiece> overlay_pieces(const host::Rect& box) const {
    return overlay_ != nullptr ? overlay_->pieces(box, host::Overlay::Clock::now())
                               : std::vector<host::OverlayPiece>{};
  }

 private:
  const host::Overlay* overlay_ = nullptr;
};

}  // namespace host::sdl
