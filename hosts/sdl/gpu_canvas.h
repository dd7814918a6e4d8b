// Drawing through a GPU renderer: the native picture lives in a streaming texture, of which only
// the changed tiles are uploaded; the GPU scales it. Sharp scaling on the GPU enlarges by whole
// numbers (each picture pixel an exact block) into a second texture and filters that linearly
// into the box, so only the pixels at block boundaries blend.
#pragma once

#include <SDL.h>

#include <vector>

#include "hosts/sdl/canvas.h"

namespace host::sdl {

class GpuCanvas : public Canvas {
 public:
  // Takes over the renderer.
  explicit GpuCanvas(SDL_Renderer* renderer);
  ~GpuCanvas() override;
  GpuCanvas(const GpuCanvas&) = delete;
  GpuCanvas& operator=(const GpuCanvas&) = delete;

  bool draw(const pc::Picture& picture, host::ScaleMode mode, bool full) override;
  void lost() override;

 private:
  bool upload(const pc::Picture& picture, bool full);
  bool draw_sharp(const pc::Picture& picture, const SDL_Rect& box);
  void draw_overlay(const std::vector<host::OverlayPiece>& pieces);

  SDL_Renderer* renderer_;
  SDL_RendererInfo info_{};
  SDL_Texture* picture_ = nullptr;  // the native picture
  int picture_width_ = 0;
  int picture_height_ = 0;
  SDL_Texture* enlarged_ = nullptr;  // the picture enlarged by whole numbers, for sharp scaling
  int enlarged_width_ = 0;
  int enlarged_height_ = 0;
  std::vector<host::OverlayPiece> overlay_shown_;
};

}  // namespace host::sdl
