// The window's own framebuffer, drawn by the CPU scaler: only the output pixels that a changed
// tile of the picture touches are scaled and sent to the display server.
#pragma once

#include <SDL.h>

#include <vector>

#include "hosts/sdl/canvas.h"
#include "hosts/sdl/painter.h"

namespace host::sdl {

class SurfaceCanvas : public Canvas {
 public:
  explicit SurfaceCanvas(SDL_Window* window) : window_(window) {}
  ~SurfaceCanvas() override;
  SurfaceCanvas(const SurfaceCanvas&) = delete;
  SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

  bool draw(const pc::Picture& picture, host::ScaleMode mode, bool full) override;

 private:
  SDL_Window* window_;
  SDL_Surface* staging_ = nullptr;  // for window surfaces that are not 32-bit RGB
  Painter painter_;
  int surface_width_ = 0;
  int surface_height_ = 0;
  std::vector<SDL_Rect> sent_;
};

}  // namespace host::sdl
