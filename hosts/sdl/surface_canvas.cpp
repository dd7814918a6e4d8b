/*
 * Draws a picture into the SDL window surface: straight into it when its pixels have the layout
 * the painter writes, otherwise into a staging surface that is then blitted across. A draw fits
 * the picture's box into the surface, gets a plan from the painter, paints it and sends the
 * touched rects to the display. The last surface size is remembered, so a resize forces a full
 * redraw.
 */
#include "hosts/sdl/surface_canvas.h"

#include "hosts/common/geometry.h"

namespace host::sdl {
namespace {

// Four bytes a pixel are not enough: the painter stores whole words, so the colour masks must
// match those of the staging format too.
bool is_xrgb32(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

}  // namespace

SurfaceCanvas::~SurfaceCanvas() {
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
  }
}

bool SurfaceCanvas::draw(const pc::Picture& picture, host::ScaleMode mode, bool full) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || picture.width <= 0 || picture.height <= 0) {
    return false;
  }
  if (surface->w != surface_width_ || surface->h != surface_height_) {
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    full = true;
  }
  const host::Rect box =
      host::picture_box(mode, picture.width, picture.height, surface->w, surface->h);
  if (box.width <= 0 || box.height <= 0) {
    return false;
  }
  // The call stands left of the || so that the painter is configured even when full is already
  // true.
  full = painter_.configure(mode, picture, box) || full;
  Painter::Plan plan = painter_.plan(picture, full, overlay_pieces(box));
  if (plan.empty()) {
    return true;
  }
  const bool direct = is_xrgb32(surface);
  if (!direct && (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h)) {
    SDL_FreeSurface(staging_);
    staging_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    if (staging_ == nullptr) {
      return false;
    }
  }
  SDL_Surface* canvas = direct ? surface : staging_;
  if (full) {
    for (const host::Rect& bar : host::bars_around(box, surface->w, surface->h)) {
      const SDL_Rect rect{bar.x, bar.y, bar.width, bar.height};
      SDL_FillRect(canvas, &rect, 0);
    }
  }
  if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) {
    return false;
  }
  // SDL gives the pitch in bytes, the painter takes it in 32-bit pixels: 2560 becomes 640.
  std::vector<host::Rect> scaled =
      painter_.paint(picture, plan, static_cast<std::uint32_t*>(canvas->pixels), canvas->pitch / 4);
  if (SDL_MUSTLOCK(canvas)) {
    SDL_UnlockSurface(canvas);
  }
  sent_.clear();
  // A full draw sends the whole surface, because the bars were filled as well as the box.
  if (full) {
    sent_.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    // The display server takes each rect as a request of its own: nearby rects go as one.
    for (const host::Rect& r :
         host::join_nearby(std::move(scaled), host::kPixelsPerServerRequest)) {
      sent_.push_back({r.x, r.y, r.width, r.height});
    }
  }
  if (!direct) {
    for (SDL_Rect& rect : sent_) {
      SDL_BlitSurface(staging_, &rect, surface, &rect);
    }
  }
  return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
}

}  // namespace host::sdl
