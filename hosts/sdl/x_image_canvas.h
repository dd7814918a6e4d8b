// The window drawn by the CPU into an X11 shared-memory image of the picture's box only, copied
// into the window by the X server; the bars around the box are filled by the server. Where the
// window is not on X11, or the server cannot share memory with this process, the window's own
// framebuffer (SurfaceCanvas) does instead.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/sdl/canvas.h"
#include "hosts/sdl/painter.h"
#include "hosts/x11/shared_image.h"

namespace host::sdl {

class XImageCanvas : public Canvas {
 public:
  // nullptr, with the reason, where the window cannot be drawn this way.
  static std::unique_ptr<XImageCanvas> open(SDL_Window* window, std::string& reason);

  // With FENDRAK_HOST_TRACE=1, says how often a picture waited for the server to read the last.
  ~XImageCanvas() override;

  bool draw(const pc::Picture& picture, host::ScaleMode mode, bool full) override;

 private:
  XImageCanvas(SDL_Window* window, std::unique_ptr<host::x11::SharedImage> image)
      : window_(window), image_(std::move(image)) {}

  SDL_Window* window_;
  std::unique_ptr<host::x11::SharedImage> image_;
  Painter painter_;
  int window_width_ = 0;
  int window_height_ = 0;
};

}  // namespace host::sdl
